#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "lib/windows/window_platform.h"
#include "lib/windows/window_rect.h"

// Putting a target window directly below the calling bar: animated for an attach, in one silent move for
// a follow. Runs on a blocking-pool thread, takes no lock and keeps no state.
namespace nivolet::windows {

// Places the target; the error is the answer's text.
std::expected<void, std::string> place_below(const WindowPlatform& platform, platform::Hwnd target,
                                             platform::Hwnd bar, bool attach, std::string_view size_mode,
                                             std::string_view align);

// Restores, slides, sets, raises and activates the target, then reads where it is.
std::expected<WindowRect, std::string> attach_below_blocking(const WindowPlatform& platform,
                                                             platform::Hwnd target, platform::Hwnd bar,
                                                             std::string_view size_mode,
                                                             std::string_view align);

// Sets the target's final rectangle in one step, then reads where it is.
std::expected<WindowRect, std::string> follow_below_blocking(const WindowPlatform& platform,
                                                             platform::Hwnd target, platform::Hwnd bar,
                                                             std::string_view size_mode,
                                                             std::string_view align);

}  // namespace nivolet::windows
