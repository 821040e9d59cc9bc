/*
 * Thin helpers over X property reads and writes and over client messages. A read is split in two:
 * request_property only queues the request, and property_answer or property_reply waits for its
 * answer, so callers can queue many reads before waiting once; get_property and get_items32 chain
 * both for a single read. Writes and sent messages use checked requests and block until the server
 * has handled them, except post_root_message, which leaves its event in the output buffer.
 */
#include "platform/linux/x11_properties.h"

#include <cstring>

#include "platform/linux/x11_session.h"

namespace nivolet::platform::linux_binding {
namespace {

// In 32-bit units: room for the largest icon sets programs publish.
constexpr std::uint32_t kMaxPropertyLength = 16u * 1024u * 1024u;
// Requests to the window manager reach it as a redirect of the root's structure.
constexpr std::uint32_t kWindowManagerEvents =
    XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;

// xcb_request_check waits for the server to handle the request; the result is true when no error
// came back, and the XcbReply frees any error that did.
bool checked(xcb_connection_t* connection, xcb_void_cookie_t cookie) {
    XcbReply<xcb_generic_error_t> error{xcb_request_check(connection, cookie)};
    return !error;
}

xcb_client_message_event_t client_message(xcb_window_t window, xcb_atom_t type,
                                          const std::array<std::uint32_t, 5>& data) {
    // Zeroed first, so that every byte the fields below leave unset goes out as zero.
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    // Format 32 makes the payload the five 32-bit words copied below.
    event.format = 32;
    event.window = window;
    event.type = type;
    for (std::size_t i = 0; i < data.size(); ++i) event.data.data32[i] = data[i];
    return event;
}

}  // namespace

PropertyRequest request_property(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property) {
    // A null connection, window or property yields an unsent request, which property_answer turns
    // into null without touching the connection.
    if (connection == nullptr || window == XCB_NONE || property == XCB_NONE) return {};
    return {
        xcb_get_property(connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, kMaxPropertyLength),
        true};
}

XcbReply<xcb_get_property_reply_t> property_answer(xcb_connection_t* connection,
                                                   const PropertyRequest& request) {
    if (!request.sent) return nullptr;
    XcbReply<xcb_get_property_reply_t> reply{xcb_get_property_reply(connection, request.cookie, nullptr)};
    // A reply of type None is the server saying the property is not set; a failed reply gives null
    // as well.
    if (!reply || reply->type == XCB_NONE) return nullptr;
    return reply;
}

std::span<const std::uint32_t> items32_in(const XcbReply<xcb_get_property_reply_t>& answer) {
    if (!answer || answer->format != 32) return {};
    const auto* items = static_cast<const std::uint32_t*>(xcb_get_property_value(answer.get()));
    // The byte length over four: a property of 3 items is 12 bytes and gives 3.
    return {items,
            static_cast<std::size_t>(xcb_get_property_value_length(answer.get())) / sizeof(std::uint32_t)};
}

std::optional<PropertyValue> property_reply(xcb_connection_t* connection, const PropertyRequest& request) {
    const auto reply = property_answer(connection, request);
    if (!reply) return std::nullopt;
    PropertyValue value;
    value.type = reply->type;
    value.format = reply->format;
    const auto* data = static_cast<const std::uint8_t*>(xcb_get_property_value(reply.get()));
    const int length = xcb_get_property_value_length(reply.get());
    // The bytes are copied out so the value outlives the reply freed at return; an empty property
    // gives a value with no bytes, not none.
    if (length > 0) value.bytes.assign(data, data + length);
    return value;
}

std::optional<std::vector<std::uint32_t>> items32_of(const std::optional<PropertyValue>& value) {
    if (!value || value->format != 32) return std::nullopt;
    // Copied with memcpy rather than read through a cast, since the byte vector has no 32-bit
    // alignment; bytes short of a whole item are dropped.
    std::vector<std::uint32_t> items(value->bytes.size() / sizeof(std::uint32_t));
    if (!items.empty()) std::memcpy(items.data(), value->bytes.data(), items.size() * sizeof(std::uint32_t));
    return items;
}

std::optional<PropertyValue> get_property(xcb_connection_t* connection, xcb_window_t window,
                                          xcb_atom_t property) {
    return property_reply(connection, request_property(connection, window, property));
}

std::optional<std::vector<std::uint32_t>> get_items32(xcb_connection_t* connection, xcb_window_t window,
                                                      xcb_atom_t property) {
    return items32_of(get_property(connection, window, property));
}

bool set_items32(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                 const std::vector<std::uint32_t>& items) {
    if (connection == nullptr) return false;
    return checked(connection,
                   xcb_change_property_checked(connection, XCB_PROP_MODE_REPLACE, window, property, type, 32,
                                               static_cast<std::uint32_t>(items.size()), items.data()));
}

bool delete_property(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property) {
    if (connection == nullptr) return false;
    return checked(connection, xcb_delete_property_checked(connection, window, property));
}

bool send_root_message(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window, xcb_atom_t type,
                       const std::array<std::uint32_t, 5>& data) {
    if (connection == nullptr) return false;
    const auto event = client_message(window, type, data);
    // Sent unpropagated with the redirect and notify mask, the event reaches the clients that
    // select those on the root, which is where a window manager listens.
    return checked(connection, xcb_send_event_checked(connection, 0, root, kWindowManagerEvents,
                                                      reinterpret_cast<const char*>(&event)));
}

bool post_root_message(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window, xcb_atom_t type,
                       const std::array<std::uint32_t, 5>& data) {
    if (connection == nullptr) return false;
    const auto event = client_message(window, type, data);
    // Unchecked: true as soon as the event is queued, whether or not the server later takes it.
    xcb_send_event(connection, 0, root, kWindowManagerEvents, reinterpret_cast<const char*>(&event));
    return true;
}

bool send_window_message(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t type,
                         const std::array<std::uint32_t, 5>& data) {
    if (connection == nullptr) return false;
    const auto event = client_message(window, type, data);
    // An empty event mask delivers the event to the client that created the window.
    return checked(connection, xcb_send_event_checked(connection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                                                      reinterpret_cast<const char*>(&event)));
}

}  // namespace nivolet::platform::linux_binding
