#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace nivolet::shell {

class Shell;

// A picture as raw pixels: 8-bit RGBA, not premultiplied, row by row from the top.
struct RgbaIcon {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba;
};

struct TrayMenuItem {
    std::string id;
    std::string text;
};

enum class MouseButton { left, right, middle };
enum class ButtonState { down, up };

struct TrayIconEvent {
    enum class Kind { click, double_click, enter, move, leave };
    Kind kind = Kind::click;
    MouseButton button = MouseButton::left;
    ButtonState state = ButtonState::up;
};

using TrayMenuHandler = std::function<void(Shell& app, const std::string& item_id)>;
using TrayIconHandler = std::function<void(Shell& app, const TrayIconEvent& event)>;

// A tray icon with its menu. The menu opens on a right click; on a left click too unless turned off.
struct TrayIconOptions {
    std::string id;
    std::string tooltip;
    std::optional<RgbaIcon> icon;
    std::vector<TrayMenuItem> menu;
    bool menu_on_left_click = true;
    TrayMenuHandler on_menu;
    TrayIconHandler on_icon;
};

}  // namespace nivolet::shell
