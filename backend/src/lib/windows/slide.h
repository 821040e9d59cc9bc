#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "lib/windows/placement_geometry.h"
#include "platform/clock.h"
#include "platform/types.h"

// The attach's slide: an ease-out move from where the target is to where it goes, paced by the clock so
// that slow frames skip ahead instead of lengthening the slide.
namespace nivolet::windows {

inline constexpr std::chrono::milliseconds kSlideDuration{220};
inline constexpr std::chrono::milliseconds kFramePace{16};
// A frame whose move takes this long ends the slide at once.
inline constexpr std::chrono::milliseconds kSlowFrame{60};
// Within this many pixels in every compared value the target does not slide.
inline constexpr std::int32_t kSlideTolerance = 3;

bool needs_slide(const platform::Rect& current, const Placement& final, SizeMode mode);

// Ease-out cubic progress at `seconds` into the slide.
double slide_progress(double seconds);

// To the nearest integer, halves away from zero.
std::int32_t round_half_away_from_zero(double value);

// Where the frame at progress `p` puts the target's top-left corner.
platform::Point slide_frame_position(const platform::Rect& current, platform::Point final, double p);

// Runs the frames from `current` toward `final`, moving with `move_frame`; returns when the slide is over.
void run_slide(platform::ClockApi& clock, const platform::Rect& current, platform::Point final,
               const std::function<void(platform::Point)>& move_frame);

}  // namespace nivolet::windows
