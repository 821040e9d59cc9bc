/*
 * Reads what the binding needs about top-level windows through one connection. Per-window facts go
 * through the batched `read_client_facts`. Root-window lists such as the client lists, current
 * desktop and active window are read directly as 32-bit items. `ClientReader` keeps a reference to
 * the session and a connection pointer it does not own. A null connection makes `exists`,
 * `outer_rect` and `screen_rect` return empty or false.
 */
#include "platform/linux/x11_client.h"

#include <algorithm>

#include "platform/linux/x11_properties.h"
#include "platform/linux/x11_text.h"

namespace nivolet::platform::linux_binding {

std::optional<xcb_window_t> window_id(Hwnd hwnd) {
    // Zero, negative handles and values beyond 32 bits are rejected, so for example 0x100000001
    // cannot be truncated into window 1.
    if (hwnd <= 0 || hwnd > static_cast<Hwnd>(UINT32_MAX)) return std::nullopt;
    return static_cast<xcb_window_t>(hwnd);
}

ClientFacts ClientReader::facts(xcb_window_t window, FactMask wanted) const {
    return read_client_facts(connection_, session_, window, wanted);
}

std::vector<ClientFacts> ClientReader::facts(std::span<const xcb_window_t> windows, FactMask wanted) const {
    return read_client_facts(connection_, session_, windows, wanted);
}

bool ClientReader::exists(xcb_window_t window) const {
    if (connection_ == nullptr || window == XCB_NONE) return false;
    // Mask 0 asks for no optional facts; the geometry request, which is always sent, decides
    // existence.
    return facts(window, 0).exists;
}

std::optional<std::vector<xcb_window_t>> ClientReader::clients(bool stacking) const {
    if (stacking) {
        // If the stacking list cannot be read, the mapping-order list is used instead.
        if (auto list = get_items32(connection_, root(), atoms().net_client_list_stacking)) return list;
    }
    return get_items32(connection_, root(), atoms().net_client_list);
}

std::optional<std::string> ClientReader::class_name(xcb_window_t window) const {
    const auto value = get_property(connection_, window, XCB_ATOM_WM_CLASS);
    // Only 8-bit text is accepted.
    if (!value || value->format != 8) return std::nullopt;
    // Instance name, NUL, class name, NUL.
    const auto& bytes = value->bytes;
    const auto first_nul = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
    if (first_nul == bytes.end()) return std::nullopt;
    // Everything after the first NUL goes to `property_text`, trailing NUL included. For
    // "xterm\0XTerm\0" that is "XTerm\0".
    const std::span<const std::uint8_t> class_part(first_nul + 1, bytes.end());
    return property_text(value->type, class_part, atoms(), session_.legacy_text());
}

std::optional<Rect> ClientReader::outer_rect(xcb_window_t window) const {
    if (connection_ == nullptr || window == XCB_NONE) return std::nullopt;
    return linux_binding::outer_rect(facts(window, kFactOuterRect));
}

std::optional<std::uint32_t> ClientReader::current_desktop() const {
    const auto items = get_items32(connection_, root(), atoms().net_current_desktop);
    if (!items || items->empty()) return std::nullopt;
    // Only the first item counts; an empty or absent property gives none.
    return items->front();
}

std::optional<xcb_window_t> ClientReader::active_window() const {
    const auto items = get_items32(connection_, root(), atoms().net_active_window);
    if (!items || items->empty()) return std::nullopt;
    return items->front();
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
    // The screen is taken as the root window's size at origin 0,0; the root's own x and y are not
    // used.
    return Rect{0, 0, geometry->width, geometry->height};
}

}  // namespace nivolet::platform::linux_binding
