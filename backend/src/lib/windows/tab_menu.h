#pragma once

#include <expected>
#include <string>
#include <vector>

#include "lib/windows/menu_spec.h"
#include "lib/windows/window_platform.h"
#include "shell/shell.h"

// A tab's popup menu that starts its program again: shown at the cursor, owned by the calling bar, the
// chosen item started through the shell with its arguments.
namespace nivolet::windows {

// Shows the menu on the main thread and returns once it has closed and any start has been made.
std::expected<void, std::string> show_tab_menu(const WindowPlatform& platform, shell::Shell& app,
                                               const std::string& label, std::string path,
                                               std::vector<MenuSpec> items);

// The menu itself. Nothing it meets is reported: a failed start, a refused elevation, a missing file.
void show_tab_menu_popup(const WindowPlatform& platform, platform::Hwnd bar, const std::string& path,
                         const std::vector<MenuSpec>& items);

}  // namespace nivolet::windows
