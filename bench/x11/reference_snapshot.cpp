/*
 * Gives the references their XCB helpers and one read of every client. The helpers intern atoms,
 * ask for properties, await the answers and unpack them. read makes two pipelined passes. The
 * first sends the three root requests and then awaits them. The second sends ten requests per
 * stacked window before awaiting any, then gathers the answers in the same order into
 * ReferenceWindows. A last small pass asks for _NET_WM_PID, and only for readable windows whose
 * process the server could not name.
 */
#include "x11/reference_snapshot.h"

#include <algorithm>
#include <cstring>

namespace nivolet::bench {
namespace {

constexpr std::uint32_t kNormalState = 1;
constexpr std::uint32_t kIconicState = 3;
constexpr std::uint32_t kAllDesktops = 0xFFFFFFFF;
// long_length counts four-byte units, so this asks for up to 2^24 of them, 64 MiB, in one reply.
constexpr std::uint32_t kWholeProperty = 1u << 24;
// Width and height given to an iconic window whatever its geometry says.
constexpr int kMinimisedWidth = 160;
constexpr int kMinimisedHeight = 28;

// An 8-bit property as a string cut at its first NUL, so "ab\0cd" gives "ab". find gives npos when
// there is no NUL, and min then keeps the whole string. An absent property or another format gives
// nullopt, but a present empty one gives "".
std::optional<std::string> text(const Reply<xcb_get_property_reply_t>& reply) {
    if (!reply || reply->type == XCB_NONE || reply->format != 8) return std::nullopt;
    const auto* data = static_cast<const char*>(xcb_get_property_value(reply.get()));
    std::string value(data, static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
    value.resize(std::min(value.size(), value.find('\0')));
    return value;
}

// One window's cookies; read asks for them and answers them in this order.
struct Asked {
    xcb_get_geometry_cookie_t geometry;
    xcb_translate_coordinates_cookie_t origin;
    xcb_get_property_cookie_t wm_state, net_name, name, types, state, desktop, frame;
    xcb_res_query_client_ids_cookie_t process;
};

}  // namespace

// With only_if_exists 0 the server creates a missing atom. XCB_NONE comes back only when no reply
// arrives. The call blocks for one round trip.
xcb_atom_t intern(xcb_connection_t* connection, const char* name) {
    Reply<xcb_intern_atom_reply_t> reply{xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr)};
    return reply ? reply->atom : XCB_NONE;
}

xcb_get_property_cookie_t ask(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property) {
    return xcb_get_property(connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, kWholeProperty);
}

Reply<xcb_get_property_reply_t> answer(xcb_connection_t* connection, xcb_get_property_cookie_t cookie) {
    return Reply<xcb_get_property_reply_t>{xcb_get_property_reply(connection, cookie, nullptr)};
}

// xcb_get_property_value_length counts bytes, so dividing by 4 gives the word count. Any format
// other than 32 gives an empty list.
std::vector<std::uint32_t> items(const Reply<xcb_get_property_reply_t>& reply) {
    if (!reply || reply->format != 32) return {};
    const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    return {data, data + xcb_get_property_value_length(reply.get()) / 4};
}

// Asks the X-Resource extension for the local process id of the client that owns the window.
xcb_res_query_client_ids_cookie_t ask_process(xcb_connection_t* connection, xcb_window_t window) {
    xcb_res_client_id_spec_t client{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    return xcb_res_query_client_ids(connection, 1, &client);
}

// The first id value with at least one word gives the pid. No reply, or no such value, gives 0.
std::uint32_t process_answer(xcb_connection_t* connection, xcb_res_query_client_ids_cookie_t cookie) {
    Reply<xcb_res_query_client_ids_reply_t> reply{
        xcb_res_query_client_ids_reply(connection, cookie, nullptr)};
    if (!reply) return 0;
    for (auto ids = xcb_res_query_client_ids_ids_iterator(reply.get()); ids.rem > 0;
         xcb_res_client_id_value_next(&ids)) {
        if (xcb_res_client_id_value_value_length(ids.data) >= 1)
            return *xcb_res_client_id_value_value(ids.data);
    }
    return 0;
}

ReferenceSnapshot::ReferenceSnapshot(xcb_connection_t* connection)
    : connection_(connection), root_(xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root) {
    auto* c = connection_;
    atoms_.wm_state = intern(c, "WM_STATE");
    atoms_.net_client_list = intern(c, "_NET_CLIENT_LIST");
    atoms_.net_client_list_stacking = intern(c, "_NET_CLIENT_LIST_STACKING");
    atoms_.net_current_desktop = intern(c, "_NET_CURRENT_DESKTOP");
    atoms_.net_wm_name = intern(c, "_NET_WM_NAME");
    atoms_.net_wm_window_type = intern(c, "_NET_WM_WINDOW_TYPE");
    atoms_.net_wm_state = intern(c, "_NET_WM_STATE");
    atoms_.net_wm_state_skip_taskbar = intern(c, "_NET_WM_STATE_SKIP_TASKBAR");
    atoms_.net_wm_desktop = intern(c, "_NET_WM_DESKTOP");
    atoms_.net_frame_extents = intern(c, "_NET_FRAME_EXTENTS");
    atoms_.net_wm_pid = intern(c, "_NET_WM_PID");
    // A window with any of these types counts as a tool and is left out of the lists.
    const char* tool_types[] = {"DESKTOP",    "DOCK",    "TOOLBAR",      "MENU",  "UTILITY", "DROPDOWN_MENU",
                                "POPUP_MENU", "TOOLTIP", "NOTIFICATION", "COMBO", "DND"};
    for (std::size_t i = 0; i < std::size(tool_types); ++i) {
        atoms_.tool_types[i] = intern(c, (std::string("_NET_WM_WINDOW_TYPE_") + tool_types[i]).c_str());
    }
}

std::vector<ReferenceWindow> ReferenceSnapshot::read() {
    auto* c = connection_;
    // The three root requests go out together, and only then is the first one awaited.
    const auto stacking_cookie = ask(c, root_, atoms_.net_client_list_stacking);
    const auto clients_cookie = ask(c, root_, atoms_.net_client_list);
    const auto desktop_cookie = ask(c, root_, atoms_.net_current_desktop);
    const auto stacking = items(answer(c, stacking_cookie));
    auto managed = items(answer(c, clients_cookie));
    const auto current_desktop = items(answer(c, desktop_cookie));
    // Sorted so that each window's membership in the client list is a binary search.
    std::sort(managed.begin(), managed.end());

    std::vector<Asked> asked;
    asked.reserve(stacking.size());
    // Only windows in the stacking list are read. managed then tells which of them are also in the
    // client list.
    for (const auto window : stacking) {
        asked.push_back({xcb_get_geometry(c, window), xcb_translate_coordinates(c, window, root_, 0, 0),
                         ask(c, window, atoms_.wm_state), ask(c, window, atoms_.net_wm_name),
                         ask(c, window, XCB_ATOM_WM_NAME), ask(c, window, atoms_.net_wm_window_type),
                         ask(c, window, atoms_.net_wm_state), ask(c, window, atoms_.net_wm_desktop),
                         ask(c, window, atoms_.net_frame_extents), ask_process(c, window)});
    }

    std::vector<ReferenceWindow> windows;
    windows.reserve(stacking.size());
    for (std::size_t i = 0; i < stacking.size(); ++i) {
        const auto& a = asked[i];
        Reply<xcb_get_geometry_reply_t> geometry{xcb_get_geometry_reply(c, a.geometry, nullptr)};
        Reply<xcb_translate_coordinates_reply_t> origin{
            xcb_translate_coordinates_reply(c, a.origin, nullptr)};
        const auto wm_state = items(answer(c, a.wm_state));
        const auto net_name = text(answer(c, a.net_name));
        const auto name = text(answer(c, a.name));
        const auto types = items(answer(c, a.types));
        const auto state = items(answer(c, a.state));
        const auto desktop = items(answer(c, a.desktop));
        const auto frame = items(answer(c, a.frame));
        const auto process = process_answer(c, a.process);

        ReferenceWindow w;
        w.window = stacking[i];
        w.managed = std::binary_search(managed.begin(), managed.end(), w.window);
        // The first word of WM_STATE is 1 for normal and 3 for iconic. A window that is withdrawn
        // or has no WM_STATE is not shown.
        w.shown = !wm_state.empty() && (wm_state[0] == kNormalState || wm_state[0] == kIconicState);
        w.iconic = !wm_state.empty() && wm_state[0] == kIconicState;
        // A non-empty _NET_WM_NAME wins, then WM_NAME if present, then _NET_WM_NAME as it stands.
        // So an empty _NET_WM_NAME with no WM_NAME gives "".
        w.title = net_name && !net_name->empty() ? net_name : name ? name : net_name;
        w.tool = std::any_of(types.begin(), types.end(),
                             [&](std::uint32_t type) {
                                 return std::find(std::begin(atoms_.tool_types), std::end(atoms_.tool_types),
                                                  type) != std::end(atoms_.tool_types);
                             }) ||
                 std::find(state.begin(), state.end(), atoms_.net_wm_state_skip_taskbar) != state.end();
        // Counts as elsewhere only when both desktop numbers are known, the window is not on all
        // desktops, and the two numbers differ.
        w.elsewhere = !desktop.empty() && desktop[0] != kAllDesktops && !current_desktop.empty() &&
                      desktop[0] != current_desktop[0];
        w.readable = geometry && origin;
        if (w.readable) {
            // Frame extents come as left, right, top, bottom and are added only when all four are
            // present. For example, a 400x300 window with extents 1, 1, 20, 1 gives 402x321.
            w.width =
                w.iconic ? kMinimisedWidth : geometry->width + (frame.size() == 4 ? frame[0] + frame[1] : 0);
            w.height = w.iconic ? kMinimisedHeight
                                : geometry->height + (frame.size() == 4 ? frame[2] + frame[3] : 0);
        }
        w.pid = process;
        windows.push_back(std::move(w));
    }
    // What a client claims, only where the server cannot say.
    std::vector<std::pair<std::size_t, xcb_get_property_cookie_t>> claims;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        // Unreadable windows are never asked, so their pid stays as the server gave it.
        if (windows[i].readable && windows[i].pid == 0)
            claims.emplace_back(i, ask(c, windows[i].window, atoms_.net_wm_pid));
    }
    for (const auto& [index, cookie] : claims) {
        const auto pid = items(answer(c, cookie));
        // An empty _NET_WM_PID leaves the pid at 0.
        windows[index].pid = pid.empty() ? 0 : pid[0];
    }
    return windows;
}

}  // namespace nivolet::bench
