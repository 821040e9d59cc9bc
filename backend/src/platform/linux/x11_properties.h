#pragma once

#include <xcb/xcb.h>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/linux/x11_session.h"

namespace nivolet::platform::linux_binding {

struct PropertyValue {
    xcb_atom_t type = XCB_NONE;
    std::uint8_t format = 0;
    std::vector<std::uint8_t> bytes;
};

// A property read asked for and not yet answered: many go out before the first answer is awaited, so that
// reading N properties costs one round trip to the server instead of N.
struct PropertyRequest {
    xcb_get_property_cookie_t cookie{};
    bool sent = false;
};
PropertyRequest request_property(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property);
// The server's answer as it came, for reading in place; null when the window or the property is absent.
XcbReply<xcb_get_property_reply_t> property_answer(xcb_connection_t* connection,
                                                   const PropertyRequest& request);
// The answer's 32-bit items; empty when there is no answer or it is of another format.
std::span<const std::uint32_t> items32_in(const XcbReply<xcb_get_property_reply_t>& answer);
// The items live in the answer: one that goes at the end of the statement would leave them dangling.
std::span<const std::uint32_t> items32_in(XcbReply<xcb_get_property_reply_t>&& answer) = delete;
// The whole of the property asked for, or none when the window or the property is absent.
std::optional<PropertyValue> property_reply(xcb_connection_t* connection, const PropertyRequest& request);
// The value's 32-bit items (CARDINAL, WINDOW, ATOM), whatever its declared type; none when absent or of
// another format.
std::optional<std::vector<std::uint32_t>> items32_of(const std::optional<PropertyValue>& value);

// The whole of a property, or none when the window or the property is absent.
std::optional<PropertyValue> get_property(xcb_connection_t* connection, xcb_window_t window,
                                          xcb_atom_t property);
// A property of 32-bit items, as `items32_of` reads it.
std::optional<std::vector<std::uint32_t>> get_items32(xcb_connection_t* connection, xcb_window_t window,
                                                      xcb_atom_t property);
// Sets a property of 32-bit items and waits until the server has taken it.
bool set_items32(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                 const std::vector<std::uint32_t>& items);
bool delete_property(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property);

// A client message about `window` sent to the root window, as window-manager requests are.
bool send_root_message(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window, xcb_atom_t type,
                       const std::array<std::uint32_t, 5>& data);
// The same, sent without awaiting the server's word and left in the connection's buffer until it is
// flushed: for many requests in a row.
bool post_root_message(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window, xcb_atom_t type,
                       const std::array<std::uint32_t, 5>& data);
// A client message sent to the window itself (the WM_PROTOCOLS requests).
bool send_window_message(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t type,
                         const std::array<std::uint32_t, 5>& data);

}  // namespace nivolet::platform::linux_binding
