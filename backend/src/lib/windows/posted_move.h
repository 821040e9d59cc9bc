#pragma once

#include <chrono>
#include <optional>

#include "lib/windows/placement_geometry.h"
#include "platform/clock.h"
#include "platform/desktop.h"

// A follow's move is posted: the target's own thread carries it out (on X11 the window manager does), in
// its own time. The answer is read once the move shows, so that it is where the window is going to stay;
// the wait has a bound, which keeps a hung window from holding the caller.
namespace nivolet::windows {

inline constexpr std::chrono::milliseconds kPostedMoveLimit{300};
inline constexpr std::chrono::milliseconds kPostedMoveCheckEvery{5};

// Whether the window's rectangle `now` shows the move to `asked`: its corner is the asked one and, when the
// move sizes it, it has the asked size or a size other than its size `before` the move (a window may round
// the size it is given, as one sized in character cells does). The corner can show before the size does:
// openbox moves the frame first.
bool posted_move_shows(const std::optional<platform::Rect>& before, const platform::Rect& now,
                       const Placement& asked, SizeMode mode);

// Reads the window's rectangle until it shows the move or the bound has passed; answers the last reading,
// none when it cannot be read.
std::optional<platform::Rect> await_posted_move(platform::WindowApi& windows, platform::ClockApi& clock,
                                                platform::Hwnd hwnd,
                                                const std::optional<platform::Rect>& before,
                                                const Placement& asked, SizeMode mode);

}  // namespace nivolet::windows
