#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop.h"

namespace nivolet::platform::sim {

struct SimMenuItem {
    std::uint32_t flags = 0;
    std::uint64_t id = 0;
    std::optional<std::string> text;
    friend bool operator==(const SimMenuItem&, const SimMenuItem&) = default;
};

// One TrackPopupMenu: the menu as it was shown and where.
struct TrackedMenu {
    std::vector<SimMenuItem> items;
    std::uint32_t flags = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    Hwnd owner = 0;
};

// Popup menus whose choice the test scripts: `choose` answers the identifier the user picks from the
// items shown (0 dismisses the menu). Every method may be called from any thread.
class SimMenus final : public MenuApi {
public:
    using Chooser = std::function<std::uint32_t(const std::vector<SimMenuItem>& items)>;

    SimMenus& on_track(Chooser choose);
    // CreatePopupMenu fails from now on.
    SimMenus& fail_creation();

    std::vector<TrackedMenu> tracked() const;
    std::size_t live_menus() const;

    OsResult<Hmenu> create_popup_menu() override;
    bool append_menu(Hmenu menu, std::uint32_t flags, std::uint64_t item_id,
                     const std::optional<std::string>& text) override;
    std::uint32_t track_popup_menu(Hmenu menu, std::uint32_t flags, std::int32_t x, std::int32_t y,
                                   Hwnd owner) override;
    bool destroy_menu(Hmenu menu) override;

private:
    mutable std::mutex mutex_;
    Chooser choose_;
    bool fail_creation_ = false;
    std::map<Hmenu, std::vector<SimMenuItem>> menus_;
    std::vector<TrackedMenu> tracked_;
    Hmenu next_handle_ = 0x9000;
};

}  // namespace nivolet::platform::sim
