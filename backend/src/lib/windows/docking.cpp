/*
 * Docks a bar along the top of its monitor's work area, and reserves the strip again for a bar
 * that is already there. dock_to_side restores a maximised bar and frees the monitor's
 * reservation. It then builds the bar's window rectangle from the work area, the parsed mode, the
 * DPI-scaled height and the bar's invisible frame, moves the bar and reserves the strip.
 * reserve_if_docked moves nothing: it reserves only when the bar's visible top lies within the
 * scaled threshold of the work area's top.
 */
#include "lib/windows/docking.h"

#include <fmt/format.h>

#include "lib/errors/error_text.h"
#include "lib/windows/appbar.h"
#include "lib/windows/docking_geometry.h"
#include "lib/windows/frame_rect.h"
#include "logger/log_writer.h"
#include "platform/win32_constants.h"

namespace nivolet::windows {
namespace {

constexpr std::uint32_t kDockFlags = platform::kSwpNoZOrder | platform::kSwpNoActivate;
static_assert(kDockFlags == 0x14);

}  // namespace

std::expected<void, std::string> dock_to_side(const WindowPlatform& platform, AppbarTable& table,
                                              platform::Hwnd bar, std::string_view mode,
                                              std::int32_t height) {
    auto& windows = platform.windows;
    // Restoring comes first, so the frame insets read below belong to the restored window.
    if (windows.is_zoomed(bar)) windows.show_window(bar, platform::kSwRestore);
    const auto monitor = platform.monitors.monitor_from_window(bar, platform::kMonitorDefaultToNearest);
    // Whichever bar holds this monitor's reservation, this one included, gives it up before the
    // work area is read.
    if (const auto holder = table.holder(monitor)) appbar_remove(platform, table, *holder);

    const auto info = platform.monitors.get_monitor_info(monitor);
    if (!info) return std::unexpected("monitor info failed");
    // Example: 36 logical pixels at 144 DPI give 36 * 144 / 96 = 54 physical pixels.
    const std::int32_t bar_height = scale_by_dpi(height, windows.get_dpi_for_window(bar));
    const auto place =
        dock_rect(info->work, parse_dock_mode(mode), bar_height, frame_rect(windows, platform.dwm, bar));
    const auto moved = windows.set_window_pos(bar, platform::kHwndTop, place.x, place.y, place.width,
                                              place.height, kDockFlags);
    if (!moved) return std::unexpected(errors::win32_error_text(platform.messages, moved.error()));

    // The DPI is read again after the move instead of reusing bar_height.
    appbar_reserve(platform, table, bar, scale_by_dpi(height, windows.get_dpi_for_window(bar)));
    return {};
}

void reserve_if_docked(const WindowPlatform& platform, AppbarTable& table, platform::Hwnd bar,
                       std::int32_t height) {
    auto& windows = platform.windows;
    const auto rect = windows.get_window_rect(bar);
    if (!rect) return;
    // The window rectangle's top plus the top inset is the visible frame's top, which is what gets
    // compared with the work area.
    const std::int32_t visible_top = rect->top + frame_rect(windows, platform.dwm, bar).top;
    const auto monitor = platform.monitors.monitor_from_window(bar, platform::kMonitorDefaultToNearest);
    const auto info = platform.monitors.get_monitor_info(monitor);
    if (!info) return;

    const std::uint32_t dpi = windows.get_dpi_for_window(bar);
    const std::int32_t threshold = scale_by_dpi(kDockThreshold, dpi);
    const std::int32_t difference = visible_top - info->work.top;
    // Example: at 96 DPI the threshold is 10, so a difference from -10 to 10 counts as docked and
    // 11 does not.
    const bool docked = counts_as_docked(difference, threshold);
    logger::write_log(
        "INFO", fmt::format("reserve_if_docked ctrl={} bar_top={} work_top={} diff={} thr={} \u2192 {}", bar,
                            visible_top, info->work.top, difference, threshold, docked ? "reserve" : "skip"));
    if (docked) appbar_reserve(platform, table, bar, scale_by_dpi(height, dpi));
}

}  // namespace nivolet::windows
