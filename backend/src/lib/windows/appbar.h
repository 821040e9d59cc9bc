#pragma once

#include <cstdint>

#include "lib/windows/appbar_table.h"
#include "lib/windows/window_platform.h"

// The top-edge application-bar reservation of a docked bar: one holder per monitor.
namespace nivolet::windows {

// The APPBARDATA's callback message; nothing reacts to it.
inline constexpr std::uint32_t kAppBarCallbackMessage = 0x8051;

// Reserves a strip `thickness` physical pixels high across the whole width of the bar's monitor's work
// area, unless this bar or another living one holds that monitor already. Every failure is silent.
void appbar_reserve(const WindowPlatform& platform, AppbarTable& table, platform::Hwnd bar,
                    std::int32_t thickness);

// Gives up the bar's reservation, when it holds one.
void appbar_remove(const WindowPlatform& platform, AppbarTable& table, platform::Hwnd bar);

}  // namespace nivolet::windows
