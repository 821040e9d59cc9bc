#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/linux/x11_client.h"

namespace nivolet::platform::linux_binding {

// The facts the window filters read, for every managed client.
inline constexpr FactMask kFactsOfTheWindowList = kFactOuterRect | kFactWmState | kFactTitle |
                                                  kFactWindowTypes | kFactNetWmState | kFactDesktop |
                                                  kFactProcessId;

// Everything one enumeration of the top-level windows reads of the server, read at its start: the root's
// lists once, then every client's properties requested together and their answers collected after. It
// answers the calls made about those windows while that enumeration runs, and is dropped at its end.
class WindowSnapshot {
public:
    // None when the window manager publishes no client list.
    static std::optional<WindowSnapshot> take(const ClientReader& reader);

    // Bottom to top.
    const std::vector<xcb_window_t>& stacking() const { return stacking_; }
    bool is_managed(xcb_window_t window) const;
    std::optional<std::uint32_t> current_desktop() const { return current_desktop_; }
    // None for a window that was not a client when the snapshot was taken.
    const ClientFacts* facts(xcb_window_t window) const;

private:
    std::vector<xcb_window_t> stacking_;
    std::vector<xcb_window_t> managed_;  // sorted
    std::optional<std::uint32_t> current_desktop_;
    std::unordered_map<xcb_window_t, ClientFacts> facts_;
};

}  // namespace nivolet::platform::linux_binding
