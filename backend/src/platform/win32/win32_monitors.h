/*
 * Win32 binding of MonitorApi; handles go in and out as integers, and only get_monitor_info can
 * fail.
 */
#pragma once

#include "platform/desktop.h"

namespace nivolet::platform::win32 {

class Win32Monitors final : public MonitorApi {
public:
    Hmonitor monitor_from_window(Hwnd hwnd, std::uint32_t flags) override;
    Hmonitor monitor_from_point(Point point, std::uint32_t flags) override;
    OsResult<MonitorInfo> get_monitor_info(Hmonitor monitor) override;
};

}  // namespace nivolet::platform::win32
