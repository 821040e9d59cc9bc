#pragma once

#include <optional>
#include <string>

#include "shell/shell.h"
#include "shell/tray.h"

namespace nivolet::app {

inline constexpr std::string_view kTrayId = "nivolet-tray";
inline constexpr std::string_view kTrayItemSettings = "tray_settings";
inline constexpr std::string_view kTrayItemNewBar = "tray_newbar";
inline constexpr std::string_view kTrayItemQuit = "tray_quit";
inline constexpr std::string_view kTrayNewBarEvent = "tray-new-bar";

// Builds the tray menu and icon; the shell's error is the set-up step's error.
shell::ShellResult<void> build_tray(shell::Shell& app, const std::optional<shell::RgbaIcon>& icon);

void handle_tray_menu_event(shell::Shell& app, const std::string& item_id);
// A left-button release brings "main" and every "bar-" window forward; nothing else does anything.
void handle_tray_icon_event(shell::Shell& app, const shell::TrayIconEvent& event);

}  // namespace nivolet::app
