#pragma once

#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <functional>

namespace nivolet::platform::linux_binding {

// Listens on this thread's connection to a window's changes for as long as it lives, so that a change the
// window manager makes after a request can be awaited instead of guessed.
class WindowWatch {
public:
    WindowWatch(xcb_connection_t* connection, xcb_window_t window, std::uint32_t event_mask);
    ~WindowWatch();
    WindowWatch(const WindowWatch&) = delete;
    WindowWatch& operator=(const WindowWatch&) = delete;

    // Checks `done` now and after every event that reaches the connection, until it holds (true) or `limit`
    // has passed (false).
    bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit);

private:
    xcb_connection_t* connection_;
    xcb_window_t window_;
};

}  // namespace nivolet::platform::linux_binding
