#pragma once

#include <xcb/res.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// What the references read of the server, written straight on XCB with every request of a pass sent before
// the first answer is awaited: the root's lists, then every client's properties.
namespace nivolet::bench {

struct Free {
    void operator()(void* p) const { std::free(p); }
};
template <class T>
using Reply = std::unique_ptr<T, Free>;

xcb_atom_t intern(xcb_connection_t* connection, const char* name);
xcb_get_property_cookie_t ask(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property);
Reply<xcb_get_property_reply_t> answer(xcb_connection_t* connection, xcb_get_property_cookie_t cookie);
std::vector<std::uint32_t> items(const Reply<xcb_get_property_reply_t>& reply);
// The process the server knows behind a window's client, asked for beside its properties.
xcb_res_query_client_ids_cookie_t ask_process(xcb_connection_t* connection, xcb_window_t window);
std::uint32_t process_answer(xcb_connection_t* connection, xcb_res_query_client_ids_cookie_t cookie);

// One client as the window filters see it.
struct ReferenceWindow {
    xcb_window_t window = 0;
    bool managed = false;
    bool shown = false;  // normal or iconic
    bool iconic = false;
    std::optional<std::string> title;  // the newer name, else (absent or empty) the older one
    bool tool = false;
    bool elsewhere = false;  // on another desktop
    bool readable = false;   // its geometry could be read
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint32_t pid = 0;
};

class ReferenceSnapshot {
public:
    explicit ReferenceSnapshot(xcb_connection_t* connection);

    // Every client, bottom to top.
    std::vector<ReferenceWindow> read();
    xcb_connection_t* connection() const { return connection_; }
    xcb_window_t root() const { return root_; }

private:
    xcb_connection_t* connection_;
    xcb_window_t root_;
    struct Atoms {
        xcb_atom_t wm_state, net_client_list, net_client_list_stacking, net_current_desktop, net_wm_name,
            net_wm_window_type, net_wm_state, net_wm_state_skip_taskbar, net_wm_desktop, net_frame_extents,
            net_wm_pid;
        xcb_atom_t tool_types[11];
    } atoms_{};
};

}  // namespace nivolet::bench
