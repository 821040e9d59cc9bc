#pragma once

#include <xcb/xcb.h>

#include <optional>
#include <string>

#include "x11/reference_snapshot.h"

// The floor of an uncached get_icon for a program with a window: the client list, then every client's
// process and whether it has an icon at all in one pipelined pass, the icon of the first window of the
// program read whole, and its large image as a PNG data URL.
namespace nivolet::bench {

class ReferenceIcon {
public:
    explicit ReferenceIcon(xcb_connection_t* connection);

    std::optional<std::string> data_url(const std::string& path);

private:
    xcb_connection_t* connection_;
    xcb_window_t root_;
    xcb_atom_t net_client_list_;
    xcb_atom_t net_wm_icon_;
};

}  // namespace nivolet::bench
