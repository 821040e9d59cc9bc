/*
 * Waits on one connection for a window's changes: WindowWatch selects the events when built and
 * deselects them when destroyed, and wait_until in between rechecks a caller's condition each time
 * events arrive. The events only wake the wait and are then thrown away; done reads the window's
 * state for itself.
 */
#include "platform/linux/x11_wait.h"

#include <poll.h>

#include <cstdlib>

namespace nivolet::platform::linux_binding {
namespace {

// Sets this connection's event mask on the window, replacing the one it had, and flushes so that
// the selection reaches the server before the request whose effect is awaited.
void select_events(xcb_connection_t* connection, xcb_window_t window, std::uint32_t mask) {
    if (connection == nullptr) return;
    const std::uint32_t values[] = {mask};
    xcb_change_window_attributes(connection, window, XCB_CW_EVENT_MASK, values);
    xcb_flush(connection);
}

// Takes every event already read or waiting on the socket; true when there was one.
bool drain_events(xcb_connection_t* connection) {
    bool any = false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
        std::free(event);
        any = true;
    }
    return any;
}

}  // namespace

WindowWatch::WindowWatch(xcb_connection_t* connection, xcb_window_t window, std::uint32_t event_mask)
    : connection_(connection), window_(window) {
    select_events(connection_, window_, event_mask);
}

WindowWatch::~WindowWatch() {
    select_events(connection_, window_, XCB_EVENT_MASK_NO_EVENT);
    // Discards the events already queued, so that a later wait on this connection does not wake
    // for them.
    if (connection_ != nullptr) drain_events(connection_);
}

bool WindowWatch::wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    if (connection_ == nullptr) return false;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (true) {
        if (done()) return true;
        // Events already read into XCB's queue would not make the socket readable, so they are
        // taken before polling, and done is checked again after them.
        if (drain_events(connection_)) continue;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || xcb_connection_has_error(connection_) != 0) return false;
        pollfd socket{xcb_get_file_descriptor(connection_), POLLIN, 0};
        // On a timeout or a poll failure done gets one last look; a readable socket loops back to
        // drain what arrived.
        if (poll(&socket, 1, static_cast<int>(left.count())) <= 0) return done();
    }
}

}  // namespace nivolet::platform::linux_binding
