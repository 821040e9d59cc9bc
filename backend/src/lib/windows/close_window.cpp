/*
 * Closes a window by posting WM_CLOSE, and starts a watchdog thread that later logs whether the
 * window went. describe_window formats a window's title, class and process id for the request and
 * watchdog log lines. close_window logs the request and fails only when the post fails. The
 * watchdog runs on its own thread, so the command answers without waiting the 1.2 s. It only reads
 * and logs, and swallows every exception.
 */
#include "lib/windows/close_window.h"

#include <fmt/format.h>

#include "lib/errors/error_text.h"
#include "logger/log_writer.h"
#include "platform/win32_constants.h"

namespace nivolet::windows {
namespace {

// GetWindowTextW and GetClassNameW buffers, in UTF-16 units.
constexpr std::int32_t kTitleCapacity = 256;
constexpr std::int32_t kClassCapacity = 128;

}  // namespace

std::string describe_window(platform::WindowApi& windows, platform::Hwnd hwnd) {
    // A handle that is no longer a window costs no further calls and logs a fixed text.
    if (!windows.is_window(hwnd)) return "(not a window)";
    return fmt::format("title='{}' class='{}' pid={}", windows.get_window_text(hwnd, kTitleCapacity),
                       windows.get_class_name(hwnd, kClassCapacity),
                       windows.get_window_thread_process_id(hwnd));
}

std::expected<void, std::string> post_close(platform::WindowApi& windows, platform::MessageApi& messages,
                                            platform::Hwnd hwnd) {
    // The message is posted, not sent, so whether the window closed is seen only later, by the
    // watchdog.
    const auto posted = windows.post_message(hwnd, platform::kWmClose, 0, 0);
    if (!posted) return std::unexpected(errors::win32_error_text(messages, posted.error()));
    return {};
}

void close_watchdog_thread(platform::WindowApi& windows, platform::ClockApi& clock, platform::Hwnd hwnd) {
    try {
        clock.sleep_for(kCloseWatchdogDelay);
        // A window still present after the delay is only reported; nothing is sent to it again.
        if (windows.is_window(hwnd)) {
            logger::write_log(
                "WARN", fmt::format("close_window hwnd={}: STILL ALIVE 1.2s after WM_CLOSE \u2192 {}", hwnd,
                                    describe_window(windows, hwnd)));
        } else {
            logger::write_log("INFO", fmt::format("close_window hwnd={}: closed ok", hwnd));
        }
    } catch (...) {
        // A watchdog only reports; nothing it meets may end the process.
    }
}

std::expected<void, std::string> close_window(const WindowPlatform& platform, platform::Hwnd hwnd) {
    logger::write_log(
        "INFO", fmt::format("close_window req hwnd={} {}", hwnd, describe_window(platform.windows, hwnd)));
    if (auto posted = post_close(platform.windows, platform.messages, hwnd); !posted) {
        logger::write_log("ERROR", fmt::format("close_window post failed hwnd={}: {}", hwnd, posted.error()));
        return std::unexpected(posted.error());
    }
    try {
        // The lambda holds references to the platform's window and clock members, so those must
        // outlive the watchdog; the handle is copied.
        platform.start_thread([&windows = platform.windows, &clock = platform.clock, hwnd] {
            close_watchdog_thread(windows, clock, hwnd);
        });
    } catch (...) {
        // The request is posted and logged already; without its watchdog the command still answers.
    }
    return {};
}

}  // namespace nivolet::windows
