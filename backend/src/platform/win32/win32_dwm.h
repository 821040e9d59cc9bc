/*
 * Win32 binding of DwmApi; each method wraps one DwmGetWindowAttribute query and returns its
 * failing HRESULT.
 */
#pragma once

#include "platform/desktop.h"

namespace nivolet::platform::win32 {

class Win32Dwm final : public DwmApi {
public:
    OsResult<std::uint32_t> dwm_get_window_attribute_cloaked(Hwnd hwnd) override;
    OsResult<Rect> dwm_get_window_attribute_extended_frame_bounds(Hwnd hwnd) override;
};

}  // namespace nivolet::platform::win32
