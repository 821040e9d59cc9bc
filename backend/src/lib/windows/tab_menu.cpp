#include "lib/windows/tab_menu.h"

#include <optional>

#include "lib/windows/window_hwnd.h"
#include "platform/utf.h"
#include "platform/win32_constants.h"

namespace nivolet::windows {
namespace {

constexpr std::uint64_t kSeparatorId = 0;
constexpr std::uint32_t kNothingChosen = 0;
constexpr platform::Hwnd kNoOwner = 0;

}  // namespace

std::expected<void, std::string> show_tab_menu(const WindowPlatform& platform, shell::Shell& app,
                                               const std::string& label, std::string path,
                                               std::vector<MenuSpec> items) {
    const auto bar = window_hwnd(app, label);
    if (!bar) return std::unexpected(bar.error());
    // Called on the main thread, the task runs at once, inside this call.
    auto ran =
        app.run_on_main_thread([platform, bar = *bar, path = std::move(path), items = std::move(items)] {
            show_tab_menu_popup(platform, bar, path, items);
        });
    if (!ran) return std::unexpected(ran.error());
    return {};
}

void show_tab_menu_popup(const WindowPlatform& platform, platform::Hwnd bar, const std::string& path,
                         const std::vector<MenuSpec>& items) {
    const auto menu = platform.menus.create_popup_menu();
    if (!menu) return;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].sep) {
            platform.menus.append_menu(*menu, platform::kMfSeparator, kSeparatorId, std::nullopt);
        } else {
            platform.menus.append_menu(*menu, platform::kMfString, i + 1, items[i].label);
        }
    }
    const platform::Point cursor = platform.windows.get_cursor_pos().value_or(platform::Point{0, 0});
    // The bar takes no activation otherwise; the menu needs its owner in front to close as it should.
    platform.windows.set_foreground_window(bar);
    const std::uint32_t chosen =
        platform.menus.track_popup_menu(*menu, platform::kTpmReturnCmd, cursor.x, cursor.y, bar);
    platform.menus.destroy_menu(*menu);
    if (chosen == kNothingChosen || chosen > items.size()) return;

    const MenuSpec& item = items[chosen - 1];
    const std::optional<std::string> arguments =
        item.args.empty() ? std::nullopt : std::optional<std::string>(item.args);
    // The program is the path the page sent and is started as the program itself, never through a shell
    // command line; its arguments go as one text.
    platform.processes.shell_execute(kNoOwner, item.admin ? "runas" : "open", platform::path_from_utf8(path),
                                     arguments, std::nullopt, platform::kSwShowNormal);
}

}  // namespace nivolet::windows
