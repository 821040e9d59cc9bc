/*
 * Asks the window manager to minimise every client that list_windows would show as a program
 * window, except those of the caller's own process, those in keep and those already iconic. For
 * each, a WM_CHANGE_STATE message asking for the iconic state goes to the root window. The
 * substructure masks let the window manager receive it. Nothing is awaited, and a single flush at
 * the end sends all the requests.
 */
#include "x11/reference_minimize_others.h"

#include <unistd.h>

#include <algorithm>

namespace nivolet::bench {
namespace {

constexpr std::uint32_t kIconicState = 3;

}  // namespace

ReferenceMinimizeOthers::ReferenceMinimizeOthers(xcb_connection_t* connection)
    : snapshot_(connection), wm_change_state_(intern(connection, "WM_CHANGE_STATE")) {}

void ReferenceMinimizeOthers::run(std::span<const xcb_window_t> keep) {
    auto* c = snapshot_.connection();
    const auto own = static_cast<std::uint32_t>(getpid());
    for (const auto& w : snapshot_.read()) {
        if (!w.managed || !w.shown || !w.title || w.title->empty() || w.tool || w.elsewhere) continue;
        if (w.pid == own || std::find(keep.begin(), keep.end(), w.window) != keep.end() || w.iconic) continue;
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = w.window;
        event.type = wm_change_state_;
        event.data.data32[0] = kIconicState;
        xcb_send_event(c, 0, snapshot_.root(),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&event));
    }
    xcb_flush(c);
}

}  // namespace nivolet::bench
