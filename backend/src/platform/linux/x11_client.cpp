#include "platform/linux/x11_client.h"

#include <xcb/res.h>

#include <algorithm>

#include "platform/linux/x11_properties.h"
#include "platform/utf.h"

namespace nivolet::platform::linux_binding {
namespace {

constexpr std::uint32_t kAllDesktops = 0xFFFFFFFF;

std::string latin1_to_utf8(const std::vector<std::uint8_t>& bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (const auto byte : bytes) {
        if (byte < 0x80) {
            text.push_back(static_cast<char>(byte));
        } else {
            text.push_back(static_cast<char>(0xC0 | (byte >> 6)));
            text.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
        }
    }
    return text;
}

// Compound text switches character sets with escape sequences; its plain runs are Latin-1.
std::vector<std::uint8_t> without_escape_sequences(const std::vector<std::uint8_t>& bytes) {
    constexpr std::uint8_t kEscape = 0x1B;
    constexpr std::uint8_t kControlSequenceIntroducer = 0x9B;
    std::vector<std::uint8_t> plain;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == kEscape || bytes[i] == kControlSequenceIntroducer) {
            ++i;
            while (i < bytes.size() && (bytes[i] < 0x40 || bytes[i] > 0x7E)) ++i;
            continue;
        }
        plain.push_back(bytes[i]);
    }
    return plain;
}

// Trailing NULs end the text; invalid UTF-8 is replaced.
std::string text_of(const PropertyValue& value, const Atoms& atoms) {
    std::vector<std::uint8_t> bytes = value.bytes;
    while (!bytes.empty() && bytes.back() == 0) bytes.pop_back();
    if (value.type == atoms.utf8_string) {
        const std::string raw(bytes.begin(), bytes.end());
        return is_valid_utf8(raw) ? raw : utf16_to_utf8_lossy(utf8_to_utf16_lossy(raw));
    }
    if (value.type == atoms.compound_text) return latin1_to_utf8(without_escape_sequences(bytes));
    return latin1_to_utf8(bytes);
}

}  // namespace

std::optional<xcb_window_t> window_id(Hwnd hwnd) {
    if (hwnd <= 0 || hwnd > static_cast<Hwnd>(UINT32_MAX)) return std::nullopt;
    return static_cast<xcb_window_t>(hwnd);
}

bool ClientReader::exists(xcb_window_t window) const {
    if (connection_ == nullptr || window == XCB_NONE) return false;
    XcbReply<xcb_get_window_attributes_reply_t> reply{xcb_get_window_attributes_reply(
        connection_, xcb_get_window_attributes(connection_, window), nullptr)};
    return static_cast<bool>(reply);
}

std::optional<std::vector<xcb_window_t>> ClientReader::clients(bool stacking) const {
    if (stacking) {
        if (auto list = get_items32(connection_, root(), atoms().net_client_list_stacking)) return list;
    }
    return get_items32(connection_, root(), atoms().net_client_list);
}

bool ClientReader::is_managed(xcb_window_t window) const {
    const auto list = get_items32(connection_, root(), atoms().net_client_list);
    return list && std::find(list->begin(), list->end(), window) != list->end();
}

std::optional<std::uint32_t> ClientReader::wm_state(xcb_window_t window) const {
    const auto items = get_items32(connection_, window, atoms().wm_state);
    if (!items || items->empty()) return std::nullopt;
    return items->front();
}

std::vector<xcb_atom_t> ClientReader::net_wm_state(xcb_window_t window) const {
    return get_items32(connection_, window, atoms().net_wm_state).value_or(std::vector<xcb_atom_t>{});
}

bool ClientReader::has_net_wm_state(xcb_window_t window, xcb_atom_t state) const {
    const auto states = net_wm_state(window);
    return std::find(states.begin(), states.end(), state) != states.end();
}

bool ClientReader::is_iconic(xcb_window_t window) const { return wm_state(window) == kIconicState; }

bool ClientReader::is_maximized(xcb_window_t window) const {
    const auto states = net_wm_state(window);
    const auto has = [&](xcb_atom_t state) {
        return std::find(states.begin(), states.end(), state) != states.end();
    };
    return has(atoms().net_wm_state_maximized_vert) && has(atoms().net_wm_state_maximized_horz);
}

std::vector<xcb_atom_t> ClientReader::window_types(xcb_window_t window) const {
    return get_items32(connection_, window, atoms().net_wm_window_type).value_or(std::vector<xcb_atom_t>{});
}

std::optional<std::string> ClientReader::title(xcb_window_t window) const {
    if (auto name = get_property(connection_, window, atoms().net_wm_name); name && name->format == 8) {
        return text_of(*name, atoms());
    }
    if (auto name = get_property(connection_, window, XCB_ATOM_WM_NAME); name && name->format == 8) {
        return text_of(*name, atoms());
    }
    return std::nullopt;
}

std::optional<std::string> ClientReader::class_name(xcb_window_t window) const {
    const auto value = get_property(connection_, window, XCB_ATOM_WM_CLASS);
    if (!value || value->format != 8) return std::nullopt;
    // Instance name, NUL, class name, NUL.
    const auto& bytes = value->bytes;
    const auto first_nul = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
    if (first_nul == bytes.end()) return std::nullopt;
    PropertyValue class_part{XCB_ATOM_STRING, 8, std::vector<std::uint8_t>(first_nul + 1, bytes.end())};
    return text_of(class_part, atoms());
}

std::uint32_t ClientReader::process_id(xcb_window_t window) const {
    if (const auto pid = get_items32(connection_, window, atoms().net_wm_pid); pid && !pid->empty()) {
        return pid->front();
    }
    if (connection_ == nullptr) return 0;
    xcb_res_client_id_spec_t spec{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    XcbReply<xcb_res_query_client_ids_reply_t> reply{xcb_res_query_client_ids_reply(
        connection_, xcb_res_query_client_ids(connection_, 1, &spec), nullptr)};
    if (!reply) return 0;
    for (auto ids = xcb_res_query_client_ids_ids_iterator(reply.get()); ids.rem > 0;
         xcb_res_client_id_value_next(&ids)) {
        if ((ids.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) != 0 &&
            xcb_res_client_id_value_value_length(ids.data) >= 1) {
            return *xcb_res_client_id_value_value(ids.data);
        }
    }
    return 0;
}

namespace {

Insets insets_from(const std::optional<std::vector<std::uint32_t>>& items) {
    if (!items || items->size() < 4) return {};
    const auto& v = *items;
    return Insets{static_cast<std::int32_t>(v[0]), static_cast<std::int32_t>(v[1]),
                  static_cast<std::int32_t>(v[2]), static_cast<std::int32_t>(v[3])};
}

}  // namespace

Insets ClientReader::frame_extents(xcb_window_t window) const {
    return insets_from(get_items32(connection_, window, atoms().net_frame_extents));
}

Insets ClientReader::client_side_shadow(xcb_window_t window) const {
    return insets_from(get_items32(connection_, window, atoms().gtk_frame_extents));
}

std::optional<Rect> ClientReader::client_rect(xcb_window_t window) const {
    if (connection_ == nullptr || window == XCB_NONE) return std::nullopt;
    const auto geometry_cookie = xcb_get_geometry(connection_, window);
    const auto origin_cookie = xcb_translate_coordinates(connection_, window, root(), 0, 0);
    XcbReply<xcb_get_geometry_reply_t> geometry{
        xcb_get_geometry_reply(connection_, geometry_cookie, nullptr)};
    XcbReply<xcb_translate_coordinates_reply_t> origin{
        xcb_translate_coordinates_reply(connection_, origin_cookie, nullptr)};
    if (!geometry || !origin) return std::nullopt;
    return Rect{origin->dst_x, origin->dst_y, origin->dst_x + geometry->width,
                origin->dst_y + geometry->height};
}

std::optional<Rect> ClientReader::outer_rect(xcb_window_t window) const {
    auto rect = client_rect(window);
    if (!rect) return std::nullopt;
    const auto frame = frame_extents(window);
    return Rect{rect->left - frame.left, rect->top - frame.top, rect->right + frame.right,
                rect->bottom + frame.bottom};
}

std::optional<std::uint32_t> ClientReader::current_desktop() const {
    const auto items = get_items32(connection_, root(), atoms().net_current_desktop);
    if (!items || items->empty()) return std::nullopt;
    return items->front();
}

std::optional<std::uint32_t> ClientReader::desktop_of(xcb_window_t window) const {
    const auto items = get_items32(connection_, window, atoms().net_wm_desktop);
    if (!items || items->empty()) return std::nullopt;
    if (items->front() == kAllDesktops) return std::nullopt;
    return items->front();
}

std::optional<xcb_window_t> ClientReader::active_window() const {
    const auto items = get_items32(connection_, root(), atoms().net_active_window);
    if (!items || items->empty()) return std::nullopt;
    return items->front();
}

bool ClientReader::wm_supports(xcb_atom_t hint) const {
    const auto supported = get_items32(connection_, root(), atoms().net_supported);
    return supported && std::find(supported->begin(), supported->end(), hint) != supported->end();
}

bool ClientReader::speaks_protocol(xcb_window_t window, xcb_atom_t protocol) const {
    const auto protocols = get_items32(connection_, window, atoms().wm_protocols);
    return protocols && std::find(protocols->begin(), protocols->end(), protocol) != protocols->end();
}

std::optional<Rect> ClientReader::screen_rect() const {
    if (connection_ == nullptr) return std::nullopt;
    XcbReply<xcb_get_geometry_reply_t> geometry{
        xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, root()), nullptr)};
    if (!geometry) return std::nullopt;
    return Rect{0, 0, geometry->width, geometry->height};
}

}  // namespace nivolet::platform::linux_binding
