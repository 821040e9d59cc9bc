#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <expected>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/linux/x11_text.h"

namespace nivolet::platform::linux_binding {

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
// A reply or error that XCB hands over for the caller to free.
template <class T>
using XcbReply = std::unique_ptr<T, FreeReply>;

// The atoms the binding speaks, interned once per server.
struct Atoms {
    xcb_atom_t utf8_string;
    xcb_atom_t compound_text;
    xcb_atom_t wm_state;
    xcb_atom_t wm_change_state;
    xcb_atom_t wm_protocols;
    xcb_atom_t wm_delete_window;
    xcb_atom_t net_supported;
    xcb_atom_t net_client_list;
    xcb_atom_t net_client_list_stacking;
    xcb_atom_t net_active_window;
    xcb_atom_t net_moveresize_window;
    xcb_atom_t net_restack_window;
    xcb_atom_t net_current_desktop;
    xcb_atom_t net_wm_desktop;
    xcb_atom_t net_wm_name;
    xcb_atom_t net_wm_pid;
    xcb_atom_t net_wm_icon;
    xcb_atom_t net_wm_state;
    xcb_atom_t net_wm_state_hidden;
    xcb_atom_t net_wm_state_maximized_vert;
    xcb_atom_t net_wm_state_maximized_horz;
    xcb_atom_t net_wm_state_skip_taskbar;
    xcb_atom_t net_wm_window_type;
    xcb_atom_t net_wm_window_type_desktop;
    xcb_atom_t net_wm_window_type_dock;
    xcb_atom_t net_wm_window_type_toolbar;
    xcb_atom_t net_wm_window_type_menu;
    xcb_atom_t net_wm_window_type_utility;
    xcb_atom_t net_wm_window_type_dropdown_menu;
    xcb_atom_t net_wm_window_type_popup_menu;
    xcb_atom_t net_wm_window_type_tooltip;
    xcb_atom_t net_wm_window_type_notification;
    xcb_atom_t net_wm_window_type_combo;
    xcb_atom_t net_wm_window_type_dnd;
    xcb_atom_t net_wm_strut;
    xcb_atom_t net_wm_strut_partial;
    xcb_atom_t net_frame_extents;
    xcb_atom_t gtk_frame_extents;
};

// One X server as the binding reaches it: a connection of its own for every thread that calls in (placement
// runs on pool threads while listing runs on the main thread, and each thread waits for its own events),
// opened on first use and closed when that thread ends or the session goes, whichever comes first.
class X11Session : public std::enable_shared_from_this<X11Session> {
public:
    // Connects to `display_name` (the DISPLAY variable when empty); the failure text says why not.
    static std::expected<std::shared_ptr<X11Session>, std::string> open(const std::string& display_name);
    ~X11Session();
    X11Session(const X11Session&) = delete;
    X11Session& operator=(const X11Session&) = delete;

    // This thread's connection; null once the server is gone.
    xcb_connection_t* connection();
    xcb_window_t root() const { return root_; }
    const Atoms& atoms() const { return atoms_; }
    LegacyTextConverter& legacy_text() { return legacy_text_; }

private:
    explicit X11Session(std::string display_name);
    xcb_connection_t* connect_for_this_thread();
    void release(xcb_connection_t* connection);
    friend struct ThreadConnections;

    std::string display_name_;
    xcb_window_t root_ = 0;
    Atoms atoms_{};
    std::mutex mutex_;
    std::vector<xcb_connection_t*> open_;
    LegacyTextConverter legacy_text_;
};

}  // namespace nivolet::platform::linux_binding
