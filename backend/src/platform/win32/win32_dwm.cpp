/*
 * Reads two DWM window attributes, the cloaked state and the extended frame bounds, each through
 * one DwmGetWindowAttribute call sized to its output.
 */
#include "platform/win32/win32_dwm.h"

#include <windows.h>

#include <dwmapi.h>

#include "platform/win32/native_handles.h"
#include "platform/win32_constants.h"

namespace nivolet::platform::win32 {

// The attribute ids named by the shared constants must match the SDK's.
static_assert(DWMWA_CLOAKED == kDwmwaCloaked && DWMWA_EXTENDED_FRAME_BOUNDS == kDwmwaExtendedFrameBounds);

OsResult<std::uint32_t> Win32Dwm::dwm_get_window_attribute_cloaked(Hwnd hwnd) {
    DWORD cloaked = 0;
    const HRESULT result =
        DwmGetWindowAttribute(to_native<HWND>(hwnd), DWMWA_CLOAKED, &cloaked, sizeof cloaked);
    // A failing HRESULT travels as the OsError code itself, not as a GetLastError value.
    if (FAILED(result)) return std::unexpected(OsError{static_cast<std::uint32_t>(result)});
    return static_cast<std::uint32_t>(cloaked);
}

OsResult<Rect> Win32Dwm::dwm_get_window_attribute_extended_frame_bounds(Hwnd hwnd) {
    RECT bounds{};
    const HRESULT result =
        DwmGetWindowAttribute(to_native<HWND>(hwnd), DWMWA_EXTENDED_FRAME_BOUNDS, &bounds, sizeof bounds);
    if (FAILED(result)) return std::unexpected(OsError{static_cast<std::uint32_t>(result)});
    return from_native_rect(bounds);
}

}  // namespace nivolet::platform::win32
