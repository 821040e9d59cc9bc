#pragma once

#include <xcb/xcb.h>

#include <string>

// The floor the binding's window list is measured against: the same filter over the same properties,
// written straight on XCB with every request of a pass sent before the first answer is awaited (two passes:
// the root's lists, then every client's properties), and the same JSON reply.
namespace nivolet::bench {

class ReferenceWindowList {
public:
    explicit ReferenceWindowList(xcb_connection_t* connection);

    // The reply to list_windows, as the program's main thread would send it.
    std::string reply();

private:
    xcb_connection_t* connection_;
    xcb_window_t root_;
    struct Atoms {
        xcb_atom_t utf8_string, wm_state, net_client_list, net_client_list_stacking, net_current_desktop,
            net_wm_name, net_wm_window_type, net_wm_state, net_wm_state_skip_taskbar, net_wm_desktop,
            net_frame_extents, net_wm_pid;
        xcb_atom_t tool_types[11];
    } atoms_{};
};

}  // namespace nivolet::bench
