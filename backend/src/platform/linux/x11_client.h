#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/x11_session.h"
#include "platform/types.h"

// What the binding reads about top-level client windows, through one thread's connection.
namespace nivolet::platform::linux_binding {

inline constexpr std::uint32_t kWithdrawnState = 0;
inline constexpr std::uint32_t kNormalState = 1;
inline constexpr std::uint32_t kIconicState = 3;

// Widths of a border on each side, in the order the frame-extent properties give them.
struct Insets {
    std::int32_t left = 0;
    std::int32_t right = 0;
    std::int32_t top = 0;
    std::int32_t bottom = 0;
};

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

    bool exists(xcb_window_t window) const;
    // The managed clients, bottom to top (the stacking list) or in mapping order.
    std::optional<std::vector<xcb_window_t>> clients(bool stacking) const;
    bool is_managed(xcb_window_t window) const;
    std::optional<std::uint32_t> wm_state(xcb_window_t window) const;
    std::vector<xcb_atom_t> net_wm_state(xcb_window_t window) const;
    bool has_net_wm_state(xcb_window_t window, xcb_atom_t state) const;
    bool is_iconic(xcb_window_t window) const;
    bool is_maximized(xcb_window_t window) const;
    std::vector<xcb_atom_t> window_types(xcb_window_t window) const;
    // _NET_WM_NAME, falling back to WM_NAME; none when the window has neither.
    std::optional<std::string> title(xcb_window_t window) const;
    // The class part of WM_CLASS.
    std::optional<std::string> class_name(xcb_window_t window) const;
    // _NET_WM_PID, falling back to the server's own record of the client's process; 0 when neither answers.
    std::uint32_t process_id(xcb_window_t window) const;
    Insets frame_extents(xcb_window_t window) const;
    Insets client_side_shadow(xcb_window_t window) const;
    // The window's client area in root coordinates.
    std::optional<Rect> client_rect(xcb_window_t window) const;
    // The client area grown by the window manager's frame: what the window covers on screen.
    std::optional<Rect> outer_rect(xcb_window_t window) const;
    std::optional<std::uint32_t> current_desktop() const;
    std::optional<std::uint32_t> desktop_of(xcb_window_t window) const;
    std::optional<xcb_window_t> active_window() const;
    bool wm_supports(xcb_atom_t hint) const;
    bool speaks_protocol(xcb_window_t window, xcb_atom_t protocol) const;
    std::optional<Rect> screen_rect() const;

private:
    X11Session& session_;
    xcb_connection_t* connection_;
};

}  // namespace nivolet::platform::linux_binding
