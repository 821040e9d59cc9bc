#pragma once

#include <xcb/xcb.h>

#include <span>

#include "x11/reference_snapshot.h"

// The floor of minimise_others: one read of every client in the reference's pipelined passes, the same
// filter, and every minimise request sent without awaiting any answer, flushed once.
namespace nivolet::bench {

class ReferenceMinimizeOthers {
public:
    explicit ReferenceMinimizeOthers(xcb_connection_t* connection);

    void run(std::span<const xcb_window_t> keep);

private:
    ReferenceSnapshot snapshot_;
    xcb_atom_t wm_change_state_;
};

}  // namespace nivolet::bench
