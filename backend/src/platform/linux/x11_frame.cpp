#include "platform/linux/x11_frame.h"

#include <optional>

#include "platform/linux/x11_wait.h"

namespace nivolet::platform::linux_binding {
namespace {

// The window's ancestor that is a child of the root; none when the window is gone.
std::optional<xcb_window_t> top_level_frame(xcb_connection_t* connection, xcb_window_t root,
                                            xcb_window_t window) {
    for (xcb_window_t current = window;;) {
        XcbReply<xcb_query_tree_reply_t> tree{
            xcb_query_tree_reply(connection, xcb_query_tree(connection, current), nullptr)};
        if (!tree) return std::nullopt;
        if (tree->parent == root || tree->parent == XCB_NONE) return current;
        current = tree->parent;
    }
}

// Shown, and as large as the window: before it draws the restore, the window manager maps the frame only
// a moment after the window's state says it is back.
bool frame_holds(const ClientReader& clients, xcb_window_t frame, xcb_window_t window) {
    auto* connection = clients.connection();
    const auto geometry_request = xcb_get_geometry(connection, frame);
    const auto attributes_request = xcb_get_window_attributes(connection, frame);
    XcbReply<xcb_get_geometry_reply_t> geometry{
        xcb_get_geometry_reply(connection, geometry_request, nullptr)};
    XcbReply<xcb_get_window_attributes_reply_t> attributes{
        xcb_get_window_attributes_reply(connection, attributes_request, nullptr)};
    const auto outer = clients.outer_rect(window);
    if (!geometry || !attributes || !outer) return true;
    if (attributes->map_state != XCB_MAP_STATE_VIEWABLE) return false;
    const std::int32_t border = 2 * geometry->border_width;
    return geometry->x <= outer->left && geometry->y <= outer->top &&
           geometry->x + geometry->width + border >= outer->right &&
           geometry->y + geometry->height + border >= outer->bottom;
}

}  // namespace

void await_frame_around(const ClientReader& clients, xcb_window_t window, std::chrono::milliseconds limit) {
    auto* connection = clients.connection();
    if (connection == nullptr) return;
    const auto frame = top_level_frame(connection, clients.root(), window);
    if (!frame || *frame == window) return;
    // The frame changes without the client hearing of it: its own changes are what wake the wait.
    WindowWatch watch(connection, *frame, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
    watch.wait_until([&] { return frame_holds(clients, *frame, window); }, limit);
}

}  // namespace nivolet::platform::linux_binding
