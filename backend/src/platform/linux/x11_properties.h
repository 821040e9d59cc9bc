#pragma once

#include <xcb/xcb.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace nivolet::platform::linux_binding {

struct PropertyValue {
    xcb_atom_t type = XCB_NONE;
    std::uint8_t format = 0;
    std::vector<std::uint8_t> bytes;
};

// The whole of a property, or none when the window or the property is absent.
std::optional<PropertyValue> get_property(xcb_connection_t* connection, xcb_window_t window,
                                          xcb_atom_t property);
// A property of 32-bit items (CARDINAL, WINDOW, ATOM), whatever its declared type; none when absent or of
// another format.
std::optional<std::vector<std::uint32_t>> get_items32(xcb_connection_t* connection, xcb_window_t window,
                                                      xcb_atom_t property);
// Sets a property of 32-bit items and waits until the server has taken it.
bool set_items32(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                 const std::vector<std::uint32_t>& items);
bool delete_property(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property);

// A client message about `window` sent to the root window, as window-manager requests are.
bool send_root_message(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window, xcb_atom_t type,
                       const std::array<std::uint32_t, 5>& data);
// A client message sent to the window itself (the WM_PROTOCOLS requests).
bool send_window_message(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t type,
                         const std::array<std::uint32_t, 5>& data);

}  // namespace nivolet::platform::linux_binding
