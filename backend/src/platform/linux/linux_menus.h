#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/desktop.h"
#include "platform/linux/desktop_hooks.h"

namespace nivolet::platform::linux_binding {

// Popup menus are built here as item lists and shown by the shell, whose GTK main loop runs them.
class LinuxMenus final : public MenuApi {
public:
    explicit LinuxMenus(std::shared_ptr<DesktopHooks> hooks);

    OsResult<Hmenu> create_popup_menu() override;
    bool append_menu(Hmenu menu, std::uint32_t flags, std::uint64_t item_id,
                     const std::optional<std::string>& text) override;
    std::uint32_t track_popup_menu(Hmenu menu, std::uint32_t flags, std::int32_t x, std::int32_t y,
                                   Hwnd owner) override;
    bool destroy_menu(Hmenu menu) override;

    std::size_t live_menus();

private:
    std::shared_ptr<DesktopHooks> hooks_;
    std::mutex mutex_;
    Hmenu next_handle_ = 0x2000;
    std::map<Hmenu, std::vector<PopupMenuItem>> menus_;
};

}  // namespace nivolet::platform::linux_binding
