/*
 * Minimises one window by posting the system minimise command, or minimises many by walking every
 * top-level window and sending an async minimise to those that pass minimize_others_callback's
 * filters.
 */
#include "lib/windows/minimize.h"

#include <fmt/format.h>

#include "logger/log_writer.h"
#include "platform/win32_constants.h"

namespace nivolet::windows {

void minimize_window(platform::WindowApi& windows, platform::Hwnd hwnd) {
    logger::write_log("INFO", fmt::format("minimize_window hwnd={}", hwnd));
    (void)windows.post_message(hwnd, platform::kWmSysCommand, platform::kScMinimize, 0);
}

bool minimize_others_callback(platform::WindowApi& windows, platform::DwmApi& dwm, platform::Hwnd hwnd,
                              const MinimizeContext& context) {
    // Every path returns true, so a skipped window never stops the enumeration.
    constexpr bool kGoOn = true;
    if (!windows.is_window_visible(hwnd)) return kGoOn;
    if (windows.get_window_text_length(hwnd) == 0) return kGoOn;
    if ((windows.get_window_long_ptr(hwnd, platform::kGwlExStyle) & platform::kWsExToolWindow) != 0)
        return kGoOn;
    const auto cloaked = dwm.dwm_get_window_attribute_cloaked(hwnd);
    if (cloaked && *cloaked != 0) return kGoOn;
    // Comparing the owning process id spares every window of this process.
    if (windows.get_window_thread_process_id(hwnd) == context.own_pid) return kGoOn;
    if (!context.keep.empty() && context.keep.contains(hwnd)) return kGoOn;
    windows.show_window_async(hwnd, platform::kSwMinimize);
    return kGoOn;
}

void minimize_others(platform::WindowApi& windows, platform::DwmApi& dwm, platform::ProcessApi& processes,
                     std::span<const std::int64_t> keep) {
    // The keep handles are copied into a set for lookup, and the process id is read once for the
    // whole enumeration.
    const MinimizeContext context{{keep.begin(), keep.end()}, processes.get_current_process_id()};
    (void)windows.enum_windows(
        [&](platform::Hwnd hwnd) { return minimize_others_callback(windows, dwm, hwnd, context); });
}

}  // namespace nivolet::windows
