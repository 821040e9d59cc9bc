/*
 * Guards a map from monitor to holding bar with one mutex. Each method locks for its whole body,
 * and entries hands out a copy. The liveness callback of held_by_self_or_living runs under the
 * lock, so it must not call back into the table.
 */
#include "lib/windows/appbar_table.h"

namespace nivolet::windows {

std::optional<platform::Hwnd> AppbarTable::holder(platform::Hmonitor monitor) {
    const std::lock_guard lock(mutex_);
    const auto found = holders_.find(monitor);
    if (found == holders_.end()) return std::nullopt;
    return found->second;
}

bool AppbarTable::held_by_self_or_living(platform::Hmonitor monitor, platform::Hwnd bar,
                                         const std::function<bool(platform::Hwnd)>& is_window) {
    const std::lock_guard lock(mutex_);
    const auto found = holders_.find(monitor);
    if (found == holders_.end()) return false;
    // The bar itself is tested first, so the callback is never asked about the calling bar.
    return found->second == bar || is_window(found->second);
}

void AppbarTable::record(platform::Hmonitor monitor, platform::Hwnd bar) {
    const std::lock_guard lock(mutex_);
    // Replaces any earlier holder of the monitor.
    holders_.insert_or_assign(monitor, bar);
}

std::optional<platform::Hmonitor> AppbarTable::first_monitor_of(platform::Hwnd bar) {
    const std::lock_guard lock(mutex_);
    for (const auto& [monitor, holder] : holders_) {
        // std::map keeps keys sorted, so "first" means the lowest monitor handle this bar holds.
        if (holder == bar) return monitor;
    }
    return std::nullopt;
}

void AppbarTable::erase(platform::Hmonitor monitor) {
    const std::lock_guard lock(mutex_);
    holders_.erase(monitor);
}

std::map<platform::Hmonitor, platform::Hwnd> AppbarTable::entries() {
    const std::lock_guard lock(mutex_);
    // A copy, so callers read it without holding the lock.
    return holders_;
}

}  // namespace nivolet::windows
