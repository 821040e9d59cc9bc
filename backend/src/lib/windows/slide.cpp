/*
 * Drives the attach slide. needs_slide decides whether a target is far enough from its place to
 * move. run_slide loops on the clock, turning elapsed time into ease-out progress and a rounded
 * corner position, and hands each position to the caller's move callback.
 */
#include "lib/windows/slide.h"

#include <cmath>
#include <cstdlib>

namespace nivolet::windows {
namespace {

bool differs(std::int32_t a, std::int32_t b) {
    // Widening to 64 bits keeps the subtraction from overflowing; more than 3 pixels apart counts
    // as different.
    return std::abs(static_cast<std::int64_t>(a) - b) > kSlideTolerance;
}

double seconds_between(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to) {
    return static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(to - from).count()) / 1e9;
}

}  // namespace

bool needs_slide(const platform::Rect& current, const Placement& final, SizeMode mode) {
    if (differs(current.left, final.x) || differs(current.top, final.y)) return true;
    if (mode != SizeMode::fill) return false;
    return differs(current.right - current.left, final.width) ||
           differs(current.bottom - current.top, final.height);
}

double slide_progress(double seconds) {
    // u runs from 1 down to 0 over 220 ms; e.g. at 110 ms u is 0.5, so progress is 1 - 0.125 =
    // 0.875.
    const double u = 1.0 - seconds / std::chrono::duration<double>(kSlideDuration).count();
    return 1.0 - u * u * u;
}

std::int32_t round_half_away_from_zero(double value) {
    return static_cast<std::int32_t>(std::llround(value));
}

platform::Point slide_frame_position(const platform::Rect& current, platform::Point final, double p) {
    const double dx = static_cast<double>(final.x) - current.left;
    const double dy = static_cast<double>(final.y) - current.top;
    return {current.left + round_half_away_from_zero(p * dx),
            current.top + round_half_away_from_zero(p * dy)};
}

void run_slide(platform::ClockApi& clock, const platform::Rect& current, platform::Point final,
               const std::function<void(platform::Point)>& move_frame) {
    const auto start = clock.monotonic_now();
    if (clock.monotonic_now() - start >= kSlideDuration) return;
    for (;;) {
        const double p = slide_progress(seconds_between(start, clock.monotonic_now()));
        const auto position = slide_frame_position(current, final, p);
        const auto frame_start = clock.monotonic_now();
        move_frame(position);
        const auto frame_time = clock.monotonic_now() - frame_start;
        // A move taking 60 ms or more ends the slide at once, while one of 16 ms or less sleeps
        // out the rest of the 16 ms pace, so elapsed time, not the frame count, sets the progress.
        if (frame_time >= kSlowFrame) return;
        if (frame_time <= kFramePace) clock.sleep_for(kFramePace - frame_time);
        if (clock.monotonic_now() - start >= kSlideDuration) return;
    }
}

}  // namespace nivolet::windows
