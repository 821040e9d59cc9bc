/*
 * Builds the tray icon with three menu items and routes its events. A menu pick quits, emits an
 * event asking for a new bar window, or raises the settings window. A left-click release raises
 * the main and bar windows.
 */
#include "lib/app/tray.h"

#include "config/identity.h"

namespace nivolet::app {

namespace {

constexpr int kQuitCode = 0;
constexpr std::string_view kBarPrefix = "bar-";

// Show, unminimise, focus: each step's failure is ignored and the next is still taken.
void bring_forward(shell::Shell& app, const std::string& label) {
    (void)app.show(label);
    (void)app.unminimize(label);
    (void)app.set_focus(label);
}

}  // namespace

shell::ShellResult<void> build_tray(shell::Shell& app, const std::optional<shell::RgbaIcon>& icon) {
    shell::TrayIconOptions tray;
    tray.menu = {
        {std::string(kTrayItemSettings), "설정 열기"},
        {std::string(kTrayItemNewBar), "새 " + std::string(config::kProductName) + " 창"},
        {std::string(kTrayItemQuit), "종료"},
    };
    tray.id = std::string(kTrayId);
    tray.tooltip = std::string(config::kProductName);
    // Left clicks open no menu, so they reach handle_tray_icon_event instead.
    tray.menu_on_left_click = false;
    tray.on_menu = handle_tray_menu_event;
    tray.on_icon = handle_tray_icon_event;
    if (icon) tray.icon = *icon;
    return app.create_tray_icon(std::move(tray));
}

void handle_tray_menu_event(shell::Shell& app, const std::string& item_id) {
    if (item_id == kTrayItemQuit) {
        app.request_exit(kQuitCode);
    } else if (item_id == kTrayItemNewBar) {
        (void)app.emit(std::string(kTrayNewBarEvent), nullptr);
    } else if (item_id == kTrayItemSettings) {
        // The settings window is raised only when it already exists; none is created here.
        if (app.has_window("settings")) bring_forward(app, "settings");
    }
}

void handle_tray_icon_event(shell::Shell& app, const shell::TrayIconEvent& event) {
    const bool left_release = event.kind == shell::TrayIconEvent::Kind::click &&
                              event.button == shell::MouseButton::left &&
                              event.state == shell::ButtonState::up;
    if (!left_release) return;
    for (const auto& label : app.window_labels()) {
        // Windows are matched by label: "main" exactly and any label starting with "bar-", such as
        // "bar-2"; all others, settings included, stay where they are.
        if (label == "main" || label.starts_with(kBarPrefix)) bring_forward(app, label);
    }
}

}  // namespace nivolet::app
