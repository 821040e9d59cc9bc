#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "lib/windows/appbar_table.h"
#include "lib/windows/window_platform.h"

// Docking a bar along the top of its monitor's work area, and finding out at start whether it is docked.
namespace nivolet::windows {

// Restores the bar, takes the monitor's reservation from whoever holds it, places the bar's visible frame
// across the chosen part of the work area's top `height` logical pixels high, and reserves the strip.
std::expected<void, std::string> dock_to_side(const WindowPlatform& platform, AppbarTable& table,
                                              platform::Hwnd bar, std::string_view mode, std::int32_t height);

// Reserves the strip again when the bar's visible top lies at its work area's top; logs its decision.
void reserve_if_docked(const WindowPlatform& platform, AppbarTable& table, platform::Hwnd bar,
                       std::int32_t height);

}  // namespace nivolet::windows
