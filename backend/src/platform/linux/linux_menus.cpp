/*
 * Keeps each popup menu as an item list under a made-up handle, all guarded by one mutex.
 * track_popup_menu copies a list and hands the copy to the shell's hook, which shows the menu.
 * Handles start at 0x2000 and grow by one; none is ever reused.
 */
#include "platform/linux/linux_menus.h"

#include "platform/win32_constants.h"

namespace nivolet::platform::linux_binding {

LinuxMenus::LinuxMenus(std::shared_ptr<DesktopHooks> hooks) : hooks_(std::move(hooks)) {}

OsResult<Hmenu> LinuxMenus::create_popup_menu() {
    std::lock_guard lock(mutex_);
    const Hmenu handle = next_handle_++;
    menus_.emplace(handle, std::vector<PopupMenuItem>{});
    return handle;
}

bool LinuxMenus::append_menu(Hmenu menu, std::uint32_t flags, std::uint64_t item_id,
                             const std::optional<std::string>& text) {
    std::lock_guard lock(mutex_);
    const auto found = menus_.find(menu);
    if (found == menus_.end()) return false;
    // A separator keeps neither id nor text, whatever the caller passed.
    const bool separator = (flags & kMfSeparator) != 0;
    found->second.push_back(PopupMenuItem{separator, separator ? 0 : item_id,
                                          separator ? std::string{} : text.value_or(std::string{})});
    return true;
}

std::uint32_t LinuxMenus::track_popup_menu(Hmenu menu, std::uint32_t, std::int32_t x, std::int32_t y,
                                           Hwnd owner) {
    std::vector<PopupMenuItem> items;
    {
        std::lock_guard lock(mutex_);
        const auto found = menus_.find(menu);
        if (found == menus_.end()) return 0;
        // The list is copied, so another thread may change or destroy the menu while it shows.
        items = found->second;
    }
    // The menu runs in the shell's main loop; no lock is held meanwhile.
    const auto track = hooks_->track_popup_menu();
    // With no hook installed, as with an unknown menu, the answer is 0, as if nothing were chosen.
    if (!track) return 0;
    // The 64-bit item id is cut down to 32 bits.
    return static_cast<std::uint32_t>(track(items, Point{x, y}, owner));
}

bool LinuxMenus::destroy_menu(Hmenu menu) {
    std::lock_guard lock(mutex_);
    // True only when the handle was live.
    return menus_.erase(menu) == 1;
}

std::size_t LinuxMenus::live_menus() {
    std::lock_guard lock(mutex_);
    return menus_.size();
}

}  // namespace nivolet::platform::linux_binding
