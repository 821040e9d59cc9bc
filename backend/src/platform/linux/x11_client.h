#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/x11_client_facts.h"
#include "platform/linux/x11_session.h"
#include "platform/types.h"

// What the binding reads about top-level client windows, through one thread's connection.
namespace nivolet::platform::linux_binding {

// A window handle as an X window id; none for values no window can have.
std::optional<xcb_window_t> window_id(Hwnd hwnd);

class ClientReader {
public:
    ClientReader(X11Session& session, xcb_connection_t* connection)
        : session_(session), connection_(connection) {}

    bool connected() const { return connection_ != nullptr; }
    xcb_connection_t* connection() const { return connection_; }
    const Atoms& atoms() const { return session_.atoms(); }
    xcb_window_t root() const { return session_.root(); }

    // One window's facts, read in one round trip.
    ClientFacts facts(xcb_window_t window, FactMask wanted) const;
    std::vector<ClientFacts> facts(std::span<const xcb_window_t> windows, FactMask wanted) const;

    bool exists(xcb_window_t window) const;
    // The managed clients, bottom to top (the stacking list) or in mapping order.
    std::optional<std::vector<xcb_window_t>> clients(bool stacking) const;
    // The class part of WM_CLASS.
    std::optional<std::string> class_name(xcb_window_t window) const;
    // The client area grown by the window manager's frame: what the window covers on screen.
    std::optional<Rect> outer_rect(xcb_window_t window) const;
    std::optional<std::uint32_t> current_desktop() const;
    std::optional<xcb_window_t> active_window() const;
    bool speaks_protocol(xcb_window_t window, xcb_atom_t protocol) const;
    std::optional<Rect> screen_rect() const;

private:
    X11Session& session_;
    xcb_connection_t* connection_;
};

}  // namespace nivolet::platform::linux_binding
