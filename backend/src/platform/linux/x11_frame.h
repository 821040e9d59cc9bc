#pragma once

#include <xcb/xcb.h>

#include <chrono>

#include "platform/linux/x11_client.h"

// The window manager's frame around a client, which it may draw on its own for a while: a restore can
// grow the frame back from where the window manager keeps its icons before the window is in place again.
namespace nivolet::platform::linux_binding {

// Waits, at most `limit`, until the frame that holds the window (the child of the root it lies in) covers
// the whole window as the binding reports it; at once when no window manager frames it.
void await_frame_around(const ClientReader& clients, xcb_window_t window, std::chrono::milliseconds limit);

}  // namespace nivolet::platform::linux_binding
