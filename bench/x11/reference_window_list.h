#pragma once

#include <xcb/xcb.h>

#include <string>

#include "x11/reference_snapshot.h"

// The floor the binding's window list is measured against: the same filter over the same properties, read
// in the reference's two pipelined passes, and the same JSON reply.
namespace nivolet::bench {

class ReferenceWindowList {
public:
    explicit ReferenceWindowList(xcb_connection_t* connection) : snapshot_(connection) {}

    // The reply to list_windows, as the program's main thread would send it.
    std::string reply();

private:
    ReferenceSnapshot snapshot_;
};

}  // namespace nivolet::bench
