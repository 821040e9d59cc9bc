#pragma once

#include <chrono>
#include <expected>
#include <string>

#include "lib/windows/window_platform.h"

// Closing a window politely: WM_CLOSE is posted, and a watchdog reports 1.2 s later whether it went.
namespace nivolet::windows {

inline constexpr std::chrono::milliseconds kCloseWatchdogDelay{1200};

// "(not a window)", or the title, class and process id as log lines show them.
std::string describe_window(platform::WindowApi& windows, platform::Hwnd hwnd);

// Posts WM_CLOSE; the error is the Win32 error text.
std::expected<void, std::string> post_close(platform::WindowApi& windows, platform::MessageApi& messages,
                                            platform::Hwnd hwnd);

// The watchdog's body: waits, then logs whether the window is gone. It never acts on the window.
void close_watchdog_thread(platform::WindowApi& windows, platform::ClockApi& clock, platform::Hwnd hwnd);

// Logs the request, posts it and starts the watchdog; the error is the post's.
std::expected<void, std::string> close_window(const WindowPlatform& platform, platform::Hwnd hwnd);

}  // namespace nivolet::windows
