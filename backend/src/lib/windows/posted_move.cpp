#include "lib/windows/posted_move.h"

namespace nivolet::windows {
namespace {

std::int32_t width_of(const platform::Rect& rect) { return rect.right - rect.left; }
std::int32_t height_of(const platform::Rect& rect) { return rect.bottom - rect.top; }

}  // namespace

bool posted_move_shows(const std::optional<platform::Rect>& before, const platform::Rect& now,
                       const Placement& asked, SizeMode mode) {
    if (now.left != asked.x || now.top != asked.y) return false;
    if (mode == SizeMode::keep) return true;
    if (width_of(now) == asked.width && height_of(now) == asked.height) return true;
    return before && (width_of(now) != width_of(*before) || height_of(now) != height_of(*before));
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
        if (clock.monotonic_now() - start >= kPostedMoveLimit) return *now;
        clock.sleep_for(kPostedMoveCheckEvery);
    }
}

}  // namespace nivolet::windows
