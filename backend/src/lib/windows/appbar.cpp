/*
 * Registers and unregisters a top-edge application bar with the shell for a docked bar window. An
 * AppbarTable keeps one holder per monitor. Reserve checks the table, reads the work area and
 * sends the new, query-position and set-position messages in that order. It then records the
 * holder and logs the work-area top before and after. Remove finds the bar's monitor in the table,
 * erases the entry and unregisters the bar.
 */
#include "lib/windows/appbar.h"

#include <fmt/format.h>

#include "lib/windows/docking_geometry.h"
#include "logger/log_writer.h"
#include "platform/win32_constants.h"

namespace nivolet::windows {
namespace {

static_assert(kAppBarCallbackMessage == platform::kWmApp + 0x51);

// The work area's top after the reservation reads 0 when it cannot be read.
constexpr std::int32_t kUnreadableTop = 0;

}  // namespace

void appbar_reserve(const WindowPlatform& platform, AppbarTable& table, platform::Hwnd bar,
                    std::int32_t thickness) {
    const auto monitor = platform.monitors.monitor_from_window(bar, platform::kMonitorDefaultToNearest);
    const auto is_window = [&](platform::Hwnd holder) { return platform.windows.is_window(holder); };
    // An entry whose window is gone does not block; this bar takes the monitor over and record
    // overwrites that entry.
    if (table.held_by_self_or_living(monitor, bar, is_window)) return;
    const auto before = platform.monitors.get_monitor_info(monitor);
    if (!before) return;

    const platform::Rect strip = reserved_strip(before->work, thickness);
    platform::AppBarData data{platform::kAppBarDataSize, bar,   kAppBarCallbackMessage,
                              platform::kAbeTop,         strip, 0};
    // None of the shell messages' results are checked, so a refused registration is still
    // recorded.
    platform.app_bar.sh_app_bar_message(platform::kAbmNew, data);
    // The rectangle is set again, so the query starts from the requested strip whatever the
    // registration call left in `data`.
    data.rc = strip;
    platform.app_bar.sh_app_bar_message(platform::kAbmQueryPos, data);
    // The query may move the strip; the bottom is rebuilt from its top to keep the height: top 40
    // with thickness 32 gives bottom 72.
    data.rc.bottom = data.rc.top + thickness;
    platform.app_bar.sh_app_bar_message(platform::kAbmSetPos, data);
    table.record(monitor, bar);

    const auto after = platform.monitors.get_monitor_info(monitor);
    logger::write_log("INFO",
                      fmt::format("appbar reserve ctrl={} mon={} thick={} rcWork.top {}->{}", bar, monitor,
                                  thickness, before->work.top, after ? after->work.top : kUnreadableTop));
}

void appbar_remove(const WindowPlatform& platform, AppbarTable& table, platform::Hwnd bar) {
    const auto monitor = table.first_monitor_of(bar);
    if (!monitor) return;
    // The entry is erased before the shell is told, and remove is a no-op for a bar the table does
    // not know.
    table.erase(*monitor);
    platform::AppBarData data{platform::kAppBarDataSize, bar, 0, 0, {}, 0};
    platform.app_bar.sh_app_bar_message(platform::kAbmRemove, data);
    logger::write_log("INFO", fmt::format("appbar remove ctrl={} mon={}", bar, *monitor));
}

}  // namespace nivolet::windows
