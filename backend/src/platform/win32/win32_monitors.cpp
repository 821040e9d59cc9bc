/*
 * Looks up monitors and their rectangles: a window or a point maps to a monitor handle by the
 * given flags, and GetMonitorInfoW gives that monitor's full and work areas.
 */
#include "platform/win32/win32_monitors.h"

#include <windows.h>

#include "platform/win32/native_handles.h"
#include "platform/win32_constants.h"

namespace nivolet::platform::win32 {

static_assert(sizeof(MONITORINFO) == kMonitorInfoSize);

Hmonitor Win32Monitors::monitor_from_window(Hwnd hwnd, std::uint32_t flags) {
    return from_native(MonitorFromWindow(to_native<HWND>(hwnd), flags));
}

Hmonitor Win32Monitors::monitor_from_point(Point point, std::uint32_t flags) {
    return from_native(MonitorFromPoint(POINT{point.x, point.y}, flags));
}

OsResult<MonitorInfo> Win32Monitors::get_monitor_info(Hmonitor monitor) {
    MONITORINFO info{};
    // GetMonitorInfoW reads cbSize to know which struct it fills.
    info.cbSize = sizeof info;
    // Cleared so that a failure without a set code reports 0.
    SetLastError(ERROR_SUCCESS);
    if (!GetMonitorInfoW(to_native<HMONITOR>(monitor), &info)) return std::unexpected(last_error());
    return MonitorInfo{from_native_rect(info.rcMonitor), from_native_rect(info.rcWork),
                       static_cast<std::uint32_t>(info.dwFlags)};
}

}  // namespace nivolet::platform::win32
