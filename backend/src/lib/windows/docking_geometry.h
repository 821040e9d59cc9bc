#pragma once

#include <cstdint>
#include <string_view>

#include "lib/windows/dpi_scaling.h"
#include "lib/windows/frame_insets.h"
#include "lib/windows/placement_geometry.h"
#include "platform/types.h"

// Where a docked bar goes along the top of its monitor's work area, and what strip it reserves.
namespace nivolet::windows {

enum class DockMode { left, full, right };

// Exactly "left" or "right"; anything else takes the full width.
DockMode parse_dock_mode(std::string_view text);

// A bar whose visible top lies within this many logical pixels of the work area's top counts as docked.
inline constexpr std::int32_t kDockThreshold = 10;

// The bar's window rectangle that puts its visible frame across the chosen part of the work area's top,
// `height` physical pixels high. With an odd width the right half is the wider one.
Placement dock_rect(const platform::Rect& work, DockMode mode, std::int32_t height,
                        const FrameInsets& bar_insets);

// The strip a docked bar reserves: always the whole width of the work area, whatever half it docked to.
platform::Rect reserved_strip(const platform::Rect& work, std::int32_t thickness);

// Whether the bar's visible top is close enough to the work area's top to count as docked.
constexpr bool counts_as_docked(std::int32_t difference, std::int32_t threshold) {
    return difference >= -threshold && difference <= threshold;
}

}  // namespace nivolet::windows
