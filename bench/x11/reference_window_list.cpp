#include "x11/reference_window_list.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

namespace nivolet::bench {
namespace {

struct Free {
    void operator()(void* p) const { std::free(p); }
};
template <class T>
using Reply = std::unique_ptr<T, Free>;

constexpr std::uint32_t kNormalState = 1;
constexpr std::uint32_t kIconicState = 3;
constexpr std::uint32_t kAllDesktops = 0xFFFFFFFF;
constexpr std::uint32_t kWholeProperty = 1u << 24;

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

std::vector<std::uint32_t> items(const Reply<xcb_get_property_reply_t>& reply) {
    if (!reply || reply->format != 32) return {};
    const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    return {data, data + xcb_get_property_value_length(reply.get()) / 4};
}

std::optional<std::string> text(const Reply<xcb_get_property_reply_t>& reply) {
    if (!reply || reply->type == XCB_NONE || reply->format != 8) return std::nullopt;
    const auto* data = static_cast<const char*>(xcb_get_property_value(reply.get()));
    std::string value(data, static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
    while (!value.empty() && value.back() == '\0') value.pop_back();
    return value;
}

bool blank(const std::string& title) {
    return std::all_of(title.begin(), title.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

struct Asked {
    xcb_get_geometry_cookie_t geometry;
    xcb_translate_coordinates_cookie_t origin;
    xcb_get_property_cookie_t wm_state, net_name, name, types, state, desktop, frame, pid;
};

}  // namespace

ReferenceWindowList::ReferenceWindowList(xcb_connection_t* connection)
    : connection_(connection), root_(xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root) {
    auto* c = connection_;
    atoms_.utf8_string = intern(c, "UTF8_STRING");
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
    const char* tool_types[] = {"DESKTOP",    "DOCK",    "TOOLBAR",      "MENU",  "UTILITY", "DROPDOWN_MENU",
                                "POPUP_MENU", "TOOLTIP", "NOTIFICATION", "COMBO", "DND"};
    for (std::size_t i = 0; i < std::size(tool_types); ++i) {
        atoms_.tool_types[i] = intern(c, (std::string("_NET_WM_WINDOW_TYPE_") + tool_types[i]).c_str());
    }
}

std::string ReferenceWindowList::reply() {
    auto* c = connection_;
    const auto stacking_cookie = ask(c, root_, atoms_.net_client_list_stacking);
    const auto clients_cookie = ask(c, root_, atoms_.net_client_list);
    const auto desktop_cookie = ask(c, root_, atoms_.net_current_desktop);
    const auto stacking = items(answer(c, stacking_cookie));
    auto managed = items(answer(c, clients_cookie));
    const auto current_desktop = items(answer(c, desktop_cookie));
    std::sort(managed.begin(), managed.end());

    std::vector<Asked> asked;
    asked.reserve(stacking.size());
    for (const auto window : stacking) {
        asked.push_back({xcb_get_geometry(c, window), xcb_translate_coordinates(c, window, root_, 0, 0),
                         ask(c, window, atoms_.wm_state), ask(c, window, atoms_.net_wm_name),
                         ask(c, window, XCB_ATOM_WM_NAME), ask(c, window, atoms_.net_wm_window_type),
                         ask(c, window, atoms_.net_wm_state), ask(c, window, atoms_.net_wm_desktop),
                         ask(c, window, atoms_.net_frame_extents), ask(c, window, atoms_.net_wm_pid)});
    }

    struct Listed {
        xcb_window_t window;
        std::string title;
        std::uint32_t pid;
    };
    std::vector<Listed> listed;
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
        const auto pid = items(answer(c, a.pid));

        const auto window = stacking[i];
        const bool shown = !wm_state.empty() && (wm_state[0] == kNormalState || wm_state[0] == kIconicState);
        if (!std::binary_search(managed.begin(), managed.end(), window) || !shown) continue;
        const auto title = net_name ? net_name : name;
        if (!title || title->empty() || blank(*title)) continue;
        const bool tool =
            std::any_of(types.begin(), types.end(),
                        [&](std::uint32_t type) {
                            return std::find(std::begin(atoms_.tool_types), std::end(atoms_.tool_types),
                                             type) != std::end(atoms_.tool_types);
                        }) ||
            std::find(state.begin(), state.end(), atoms_.net_wm_state_skip_taskbar) != state.end();
        if (tool) continue;
        if (!desktop.empty() && desktop[0] != kAllDesktops && !current_desktop.empty() &&
            desktop[0] != current_desktop[0]) {
            continue;
        }
        if (!geometry || !origin) continue;
        const bool iconic = wm_state[0] == kIconicState;
        const std::int32_t width =
            iconic ? 160 : geometry->width + (frame.size() == 4 ? frame[0] + frame[1] : 0);
        const std::int32_t height =
            iconic ? 28 : geometry->height + (frame.size() == 4 ? frame[2] + frame[3] : 0);
        if (width < 2 || height < 2) continue;
        listed.push_back({window, *title, pid.empty() ? 0 : pid[0]});
    }

    // Topmost first, each with its process's image path.
    auto json = nlohmann::ordered_json::array();
    for (auto entry = listed.rbegin(); entry != listed.rend(); ++entry) {
        std::array<char, 4096> target{};
        const auto link = "/proc/" + std::to_string(entry->pid) + "/exe";
        const auto length = readlink(link.c_str(), target.data(), target.size() - 1);
        const std::string path =
            length > 0 ? std::string(target.data(), static_cast<std::size_t>(length)) : "";
        nlohmann::ordered_json info;
        info["hwnd"] = static_cast<std::int64_t>(entry->window);
        info["title"] = entry->title;
        info["pid"] = entry->pid;
        info["process"] = path.substr(path.find_last_of('/') + 1);
        info["path"] = path;
        json.push_back(std::move(info));
    }
    return json.dump();
}

}  // namespace nivolet::bench
