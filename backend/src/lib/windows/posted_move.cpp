/*
 * Checks for, and waits on, a posted move showing in a window's rectangle. await_posted_move polls
 * the rectangle and hands each reading to posted_move_shows until the move shows or the time bound
 * passes.
 */
#include "lib/windows/posted_move.h"

#include "lib/windows/window_rect.h"

namespace nivolet::windows {

bool posted_move_shows(const std::optional<platform::Rect>& before, const platform::Rect& now,
                       const Placement& asked, SizeMode mode) {
    const auto shown = window_rect_of(now);
    if (shown.x != asked.x || shown.y != asked.y) return false;
    if (mode == SizeMode::keep) return true;
    if (shown.w == asked.width && shown.h == asked.height) return true;
    if (!before) return false;
    const auto earlier = window_rect_of(*before);
    // A fill whose size is not the asked one still counts as shown once its size has changed from
    // before.
    return shown.w != earlier.w || shown.h != earlier.h;
}

std::optional<platform::Rect> await_posted_move(platform::WindowApi& windows, platform::ClockApi& clock,
                                                platform::Hwnd hwnd,
                                                const std::optional<platform::Rect>& before,
                                                const Placement& asked, SizeMode mode) {
    const auto start = clock.monotonic_now();
    for (;;) {
        const auto now = windows.get_window_rect(hwnd);
        if (!now) return std::nullopt;
        if (posted_move_shows(before, *now, asked, mode)) return *now;
        // Past the bound, the last reading is answered even though it does not show the move.
        if (clock.monotonic_now() - start >= kPostedMoveLimit) return *now;
        clock.sleep_for(kPostedMoveCheckEvery);
    }
}

}  // namespace nivolet::windows
