/*
 * Simulates popup menus for tests. Handles step by 2, and each maps to the list of items appended
 * to it in order. Tracking records a snapshot of the items and asks the scripted chooser for a
 * pick, which is then checked against those items. `live_menus` counts menus created and not yet
 * destroyed.
 */
#include "platform/sim/sim_menus.h"

#include "platform/win32_constants.h"

namespace nivolet::platform::sim {

SimMenus& SimMenus::on_track(Chooser choose) {
    const std::lock_guard lock(mutex_);
    choose_ = std::move(choose);
    return *this;
}

SimMenus& SimMenus::fail_creation() {
    const std::lock_guard lock(mutex_);
    fail_creation_ = true;
    return *this;
}

std::vector<TrackedMenu> SimMenus::tracked() const {
    const std::lock_guard lock(mutex_);
    return tracked_;
}

std::size_t SimMenus::live_menus() const {
    const std::lock_guard lock(mutex_);
    return menus_.size();
}

OsResult<Hmenu> SimMenus::create_popup_menu() {
    const std::lock_guard lock(mutex_);
    if (fail_creation_) return std::unexpected(OsError{kErrorNotEnoughMemory});
    const Hmenu menu = next_handle_;
    next_handle_ += 2;
    // Inserts an empty item list for the new handle.
    menus_[menu];
    return menu;
}

bool SimMenus::append_menu(Hmenu menu, std::uint32_t flags, std::uint64_t item_id,
                           const std::optional<std::string>& text) {
    const std::lock_guard lock(mutex_);
    const auto found = menus_.find(menu);
    // Appending to an unknown or destroyed menu fails.
    if (found == menus_.end()) return false;
    found->second.push_back({flags, item_id, text});
    return true;
}

std::uint32_t SimMenus::track_popup_menu(Hmenu menu, std::uint32_t flags, std::int32_t x, std::int32_t y,
                                         Hwnd owner) {
    // The items and chooser are copied under the lock and the chooser runs after it is released. A
    // chooser can therefore call back into this object without deadlocking on the non-recursive
    // mutex.
    Chooser choose;
    std::vector<SimMenuItem> items;
    {
        const std::lock_guard lock(mutex_);
        const auto found = menus_.find(menu);
        if (found == menus_.end()) return 0;
        items = found->second;
        tracked_.push_back({items, flags, x, y, owner});
        choose = choose_;
    }
    // Without a chooser the menu counts as dismissed, though the call is still recorded.
    if (!choose) return 0;
    const std::uint32_t chosen = choose(items);
    // Only a selectable item of this menu can be chosen.
    for (const auto& item : items) {
        // Picks 7 from items 3 and 5, or a separator with id 7, both answer 0.
        if ((item.flags & kMfSeparator) == 0 && item.id == chosen && chosen != 0) return chosen;
    }
    return 0;
}

bool SimMenus::destroy_menu(Hmenu menu) {
    const std::lock_guard lock(mutex_);
    return menus_.erase(menu) == 1;
}

}  // namespace nivolet::platform::sim
