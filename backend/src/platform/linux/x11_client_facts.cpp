/*
 * Reads many properties of many windows with few round trips. `request_facts` sends every wanted
 * request for a window without waiting, and `PendingFacts` carries the cookies until
 * `collect_facts` takes each answer. Every request sent has its reply taken, so none is left
 * queued on the connection. Process ids come from the X-Resource client-id query when the server
 * supports that extension, and otherwise from `_NET_WM_PID`. A second pass asks `_NET_WM_PID` for
 * windows the server could not name. The exported helpers at the end interpret an already
 * collected `ClientFacts`.
 */
#include "platform/linux/x11_client_facts.h"

#include <xcb/res.h>

#include <algorithm>
#include <string_view>

#include "platform/linux/x11_properties.h"
#include "platform/linux/x11_text.h"

namespace nivolet::platform::linux_binding {
namespace {

// The EWMH desktop value meaning all desktops; it is turned into no desktop.
constexpr std::uint32_t kAllDesktops = 0xFFFFFFFF;

// The length of valid UTF-8 text in UTF-16 units: one per character, two for one beyond the BMP, which
// takes four bytes.
std::int32_t utf16_length(std::string_view text) {
    constexpr unsigned char kContinuationMask = 0xC0;
    constexpr unsigned char kContinuation = 0x80;
    constexpr unsigned char kFourByteLead = 0xF0;
    // Each byte that is not a continuation byte starts a character and counts one, and a lead byte
    // of 0xF0 or above counts one more. Example: "é😀" is C3 A9 F0 9F 98 80, which gives 1 + 2 = 3.
    std::int32_t units = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte & kContinuationMask) != kContinuation) ++units;
        if (byte >= kFourByteLead) ++units;
    }
    return units;
}

// Cookies for one window. The optional members exist only when their fact is wanted, and unwanted
// properties hold a default `PropertyRequest`.
struct PendingFacts {
    xcb_get_geometry_cookie_t geometry{};
    std::optional<xcb_translate_coordinates_cookie_t> position;
    PropertyRequest wm_state;
    PropertyRequest net_wm_name;
    PropertyRequest wm_name;
    PropertyRequest window_types;
    PropertyRequest net_wm_state;
    PropertyRequest desktop;
    PropertyRequest frame;
    PropertyRequest shadow;
    PropertyRequest process_id;
    std::optional<xcb_res_query_client_ids_cookie_t> client_ids;
    std::optional<xcb_get_property_cookie_t> icon_size;
};

// Whether the server can name the process behind a client's connection.
bool server_knows_processes(xcb_connection_t* connection) {
    // The extension is usable only if the connection reports it present.
    const auto* extension = xcb_get_extension_data(connection, &xcb_res_id);
    return extension != nullptr && extension->present != 0;
}

PendingFacts request_facts(xcb_connection_t* connection, const Atoms& atoms, xcb_window_t root,
                           xcb_window_t window, FactMask wanted, bool ask_server_for_process) {
    PendingFacts pending;
    // Geometry is requested whatever the mask says, because existence is judged from its reply.
    pending.geometry = xcb_get_geometry(connection, window);
    const auto ask = [&](FactMask fact, xcb_atom_t property) {
        return (wanted & fact) != 0 ? request_property(connection, window, property) : PropertyRequest{};
    };
    if ((wanted & kFactPosition) != 0)
        pending.position = xcb_translate_coordinates(connection, window, root, 0, 0);
    pending.wm_state = ask(kFactWmState, atoms.wm_state);
    // Both names at once: the older one is the fallback, and asking later would cost a second round trip.
    pending.net_wm_name = ask(kFactTitle, atoms.net_wm_name);
    pending.wm_name = ask(kFactTitle, XCB_ATOM_WM_NAME);
    pending.window_types = ask(kFactWindowTypes, atoms.net_wm_window_type);
    pending.net_wm_state = ask(kFactNetWmState, atoms.net_wm_state);
    pending.desktop = ask(kFactDesktop, atoms.net_wm_desktop);
    pending.frame = ask(kFactFrame, atoms.net_frame_extents);
    pending.shadow = ask(kFactShadow, atoms.gtk_frame_extents);
    // The server's record of the client's connection holds wherever it is known; the process a client
    // names for itself is only a claim, asked for where the server cannot say.
    if ((wanted & kFactProcessId) != 0 && ask_server_for_process) {
        // Asks for the local process id of the client that owns this window's connection.
        xcb_res_client_id_spec_t client{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
        pending.client_ids = xcb_res_query_client_ids(connection, 1, &client);
    } else {
        // When the process id is not wanted, `ask` leaves this request empty; when it is wanted
        // and the server is used, this request stays empty instead.
        pending.process_id = ask(kFactProcessId, atoms.net_wm_pid);
    }
    // None of the icon itself: its size says whether there is one.
    if ((wanted & kFactHasIcon) != 0)
        pending.icon_size =
            xcb_get_property(connection, 0, window, atoms.net_wm_icon, XCB_GET_PROPERTY_TYPE_ANY, 0, 0);
    return pending;
}

std::optional<std::uint32_t> first_item(xcb_connection_t* connection, const PropertyRequest& request) {
    const auto answer = property_answer(connection, request);
    const auto items = items32_in(answer);
    // An absent or empty property gives none.
    if (items.empty()) return std::nullopt;
    return items.front();
}

std::vector<std::uint32_t> all_items(xcb_connection_t* connection, const PropertyRequest& request) {
    const auto answer = property_answer(connection, request);
    const auto items = items32_in(answer);
    return {items.begin(), items.end()};
}

Insets insets_of(xcb_connection_t* connection, const PropertyRequest& request) {
    const auto answer = property_answer(connection, request);
    const auto v = items32_in(answer);
    // With fewer than four items, all insets are zero.
    if (v.size() < 4) return {};
    return Insets{static_cast<std::int32_t>(v[0]), static_cast<std::int32_t>(v[1]),
                  static_cast<std::int32_t>(v[2]), static_cast<std::int32_t>(v[3])};
}

std::optional<std::string> text_in(const XcbReply<xcb_get_property_reply_t>& answer, const Atoms& atoms,
                                   LegacyTextConverter& legacy) {
    // Only 8-bit formats are read as text.
    if (!answer || answer->format != 8) return std::nullopt;
    const auto* bytes = static_cast<const std::uint8_t*>(xcb_get_property_value(answer.get()));
    const auto length = static_cast<std::size_t>(xcb_get_property_value_length(answer.get()));
    return property_text(answer->type, std::span<const std::uint8_t>(bytes, length), atoms, legacy);
}

// As window managers show it: the newer name, or the older one where the newer is absent or empty.
std::optional<std::string> title_of(xcb_connection_t* connection, X11Session& session,
                                    const PendingFacts& pending) {
    auto title =
        text_in(property_answer(connection, pending.net_wm_name), session.atoms(), session.legacy_text());
    // The older name's answer is taken in any case, so that none is left waiting on the connection.
    const auto older = property_answer(connection, pending.wm_name);
    // An empty newer name counts as absent. Example: `_NET_WM_NAME` "" and `WM_NAME` "xterm" give
    // "xterm". If both are unreadable, the result is none; if only the newer one is readable, it
    // is returned even when empty.
    if (title && !title->empty()) return title;
    if (auto fallback = text_in(older, session.atoms(), session.legacy_text())) return fallback;
    return title;
}

std::uint32_t local_client_pid(const xcb_res_query_client_ids_reply_t& reply) {
    // The first id that carries the local-pid mask and at least one value wins; 0 means none was
    // found.
    for (auto ids = xcb_res_query_client_ids_ids_iterator(&reply); ids.rem > 0;
         xcb_res_client_id_value_next(&ids)) {
        if ((ids.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) != 0 &&
            xcb_res_client_id_value_value_length(ids.data) >= 1) {
            return *xcb_res_client_id_value_value(ids.data);
        }
    }
    return 0;
}

bool has_icon(xcb_connection_t* connection, const PendingFacts& pending) {
    constexpr std::uint8_t kIconItemFormat = 32;
    if (!pending.icon_size) return false;
    XcbReply<xcb_get_property_reply_t> size{xcb_get_property_reply(connection, *pending.icon_size, nullptr)};
    // An icon counts only when the property is 32-bit and has some data.
    return size && size->format == kIconItemFormat && size->bytes_after > 0;
}

std::uint32_t server_process_id(xcb_connection_t* connection, const PendingFacts& pending) {
    if (!pending.client_ids) return 0;
    XcbReply<xcb_res_query_client_ids_reply_t> reply{
        xcb_res_query_client_ids_reply(connection, *pending.client_ids, nullptr)};
    return reply ? local_client_pid(*reply) : 0;
}

ClientFacts collect_facts(xcb_connection_t* connection, X11Session& session, const PendingFacts& pending) {
    ClientFacts facts;
    XcbReply<xcb_get_geometry_reply_t> geometry{
        xcb_get_geometry_reply(connection, pending.geometry, nullptr)};
    std::optional<Rect> client_rect;
    if (pending.position) {
        XcbReply<xcb_translate_coordinates_reply_t> origin{
            xcb_translate_coordinates_reply(connection, *pending.position, nullptr)};
        // The size comes from the geometry and the origin from the translation; without both,
        // there is no client rectangle.
        if (geometry && origin) {
            client_rect = Rect{origin->dst_x, origin->dst_y, origin->dst_x + geometry->width,
                               origin->dst_y + geometry->height};
        }
    }
    // A window exists exactly when its geometry reply came back.
    facts.exists = static_cast<bool>(geometry);
    facts.client_rect = client_rect;
    facts.wm_state = first_item(connection, pending.wm_state);
    facts.title = title_of(connection, session, pending);
    // The UTF-16 length is set only alongside a title.
    if (facts.title) facts.title_units = utf16_length(*facts.title);
    facts.window_types = all_items(connection, pending.window_types);
    facts.net_wm_state = all_items(connection, pending.net_wm_state);
    facts.desktop = first_item(connection, pending.desktop);
    if (facts.desktop == kAllDesktops) facts.desktop.reset();
    facts.frame = insets_of(connection, pending.frame);
    facts.shadow = insets_of(connection, pending.shadow);
    // 0 stands for an unknown process in both branches.
    facts.process_id = pending.client_ids ? server_process_id(connection, pending)
                                          : first_item(connection, pending.process_id).value_or(0);
    facts.has_icon = has_icon(connection, pending);
    return facts;
}

// Windows whose client the server cannot name, as one on another machine: what the client claims.
void fill_claimed_process_ids(xcb_connection_t* connection, const Atoms& atoms,
                              std::span<const xcb_window_t> windows, std::vector<ClientFacts>& facts) {
    std::vector<std::pair<std::size_t, PropertyRequest>> pending;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        // Only windows that exist and that the server could not name get a request, and all
        // requests go out before any reply is read.
        if (facts[i].exists && facts[i].process_id == 0)
            pending.emplace_back(i, request_property(connection, windows[i], atoms.net_wm_pid));
    }
    for (const auto& [index, request] : pending)
        facts[index].process_id = first_item(connection, request).value_or(0);
}

}  // namespace

std::vector<ClientFacts> read_client_facts(xcb_connection_t* connection, X11Session& session,
                                           std::span<const xcb_window_t> windows, FactMask wanted) {
    // A null connection yields default facts, one per window.
    std::vector<ClientFacts> facts(windows.size());
    if (connection == nullptr) return facts;
    // The extension is checked once for the whole batch, and only when process ids are wanted.
    const bool ask_server = (wanted & kFactProcessId) != 0 && server_knows_processes(connection);
    std::vector<PendingFacts> pending;
    pending.reserve(windows.size());
    // Every window's requests are sent before any reply is taken, so the batch waits on the server
    // once rather than once per window.
    for (const auto window : windows)
        pending.push_back(
            request_facts(connection, session.atoms(), session.root(), window, wanted, ask_server));
    for (std::size_t i = 0; i < windows.size(); ++i)
        facts[i] = collect_facts(connection, session, pending[i]);
    if (ask_server) fill_claimed_process_ids(connection, session.atoms(), windows, facts);
    return facts;
}

ClientFacts read_client_facts(xcb_connection_t* connection, X11Session& session, xcb_window_t window,
                              FactMask wanted) {
    // The one-element batch always has a front to move out.
    return std::move(
        read_client_facts(connection, session, std::span<const xcb_window_t>(&window, 1), wanted).front());
}

bool has_state(const ClientFacts& facts, xcb_atom_t state) {
    return std::find(facts.net_wm_state.begin(), facts.net_wm_state.end(), state) != facts.net_wm_state.end();
}

bool is_iconic(const ClientFacts& facts) { return facts.wm_state == kIconicState; }

bool is_maximized(const ClientFacts& facts, const Atoms& atoms) {
    // Maximized requires both states, while partly maximized in the next function requires either.
    return has_state(facts, atoms.net_wm_state_maximized_vert) &&
           has_state(facts, atoms.net_wm_state_maximized_horz);
}

bool is_partly_maximized(const ClientFacts& facts, const Atoms& atoms) {
    return has_state(facts, atoms.net_wm_state_maximized_vert) ||
           has_state(facts, atoms.net_wm_state_maximized_horz);
}

std::optional<Rect> outer_rect(const ClientFacts& facts) {
    // Without a client rectangle (position not asked, or no reply), there is no outer rectangle.
    // Example: client {100,50,900,650} with frame left 2, right 2, top 30 and bottom 2 gives
    // {98,20,902,652}.
    if (!facts.client_rect) return std::nullopt;
    const auto& rect = *facts.client_rect;
    return Rect{rect.left - facts.frame.left, rect.top - facts.frame.top, rect.right + facts.frame.right,
                rect.bottom + facts.frame.bottom};
}

}  // namespace nivolet::platform::linux_binding
