/*
 * Reads the root's stacking list, client list and current desktop, sending all three requests
 * before any reply is collected. It then reads the facts of every stacked window through the
 * reader and keeps them for lookups by window id.
 */
#include "platform/linux/x11_window_snapshot.h"

#include <algorithm>

#include "platform/linux/x11_properties.h"

namespace nivolet::platform::linux_binding {

std::optional<WindowSnapshot> WindowSnapshot::take(const ClientReader& reader) {
    auto* connection = reader.connection();
    if (connection == nullptr) return std::nullopt;
    const auto& atoms = reader.atoms();
    const auto stacking_request = request_property(connection, reader.root(), atoms.net_client_list_stacking);
    const auto clients_request = request_property(connection, reader.root(), atoms.net_client_list);
    const auto desktop_request = request_property(connection, reader.root(), atoms.net_current_desktop);
    auto stacking = items32_of(property_reply(connection, stacking_request));
    auto clients = items32_of(property_reply(connection, clients_request));
    const auto desktop = items32_of(property_reply(connection, desktop_request));
    // Either list stands in for the other when only one is published.
    if (!stacking && !clients) return std::nullopt;

    WindowSnapshot snapshot;
    snapshot.stacking_ = stacking ? std::move(*stacking) : *clients;
    snapshot.managed_ = clients ? std::move(*clients) : snapshot.stacking_;
    // Sorted for the binary search in is_managed.
    std::sort(snapshot.managed_.begin(), snapshot.managed_.end());
    if (desktop && !desktop->empty()) snapshot.current_desktop_ = desktop->front();

    // The facts come back in the order of stacking_, which pairs each with its window; a window
    // listed twice keeps its first facts.
    auto facts = reader.facts(snapshot.stacking_, kFactsOfTheWindowList);
    snapshot.facts_.reserve(facts.size());
    for (std::size_t i = 0; i < facts.size(); ++i) {
        snapshot.facts_.emplace(snapshot.stacking_[i], std::move(facts[i]));
    }
    return snapshot;
}

bool WindowSnapshot::is_managed(xcb_window_t window) const {
    return std::binary_search(managed_.begin(), managed_.end(), window);
}

// Null for a window the stacking list did not hold.
const ClientFacts* WindowSnapshot::facts(xcb_window_t window) const {
    const auto found = facts_.find(window);
    return found != facts_.end() ? &found->second : nullptr;
}

}  // namespace nivolet::platform::linux_binding
