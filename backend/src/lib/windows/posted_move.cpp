#include "lib/windows/posted_move.h"

namespace nivolet::windows {
namespace {

bool at_asked_corner(const platform::Rect& now, const Placement& asked) {
    return now.left == asked.x && now.top == asked.y;
}

}  // namespace

bool posted_move_shows(const platform::Rect& now, const Placement& asked, SizeMode mode) {
    if (!at_asked_corner(now, asked)) return false;
    return mode == SizeMode::keep ||
           (now.right - now.left == asked.width && now.bottom - now.top == asked.height);
}

std::optional<platform::Rect> await_posted_move(platform::WindowApi& windows, platform::ClockApi& clock,
                                                platform::Hwnd hwnd, const Placement& asked, SizeMode mode) {
    const auto start = clock.monotonic_now();
    std::optional<platform::Rect> previous;
    for (;;) {
        const auto now = windows.get_window_rect(hwnd);
        if (!now) return std::nullopt;
        if (posted_move_shows(*now, asked, mode)) return *now;
        if (at_asked_corner(*now, asked) && previous == *now) return *now;
        if (clock.monotonic_now() - start >= kPostedMoveLimit) return *now;
        previous = *now;
        clock.sleep_for(kPostedMoveCheckEvery);
    }
}

}  // namespace nivolet::windows
