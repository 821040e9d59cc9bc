#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "lib/windows/dpi_scaling.h"
#include "lib/windows/frame_insets.h"
#include "platform/types.h"

// Where a target goes below the bar: pure arithmetic on the bar's and the target's rectangles.
namespace nivolet::windows {

enum class SizeMode { fill, keep };
enum class Align { left, center, right };

// Exactly "keep" keeps the target's size; anything else fills.
SizeMode parse_size_mode(std::string_view text);
// Exactly "right" or "center"; anything else aligns left.
Align parse_align(std::string_view text);

// The bar overlaps the target's top by this many logical pixels.
inline constexpr std::int32_t kBarOverlap = 2;
// The target's visible top lies this far below the bar's top when the DPI is unknown.
inline constexpr std::int32_t kOffsetAtUnknownDpi = 34;
// A filled target is at least this tall, even where it then reaches below the work area.
inline constexpr std::int32_t kMinimumFillHeight = 120;
// Without a readable work area a filled target is this tall.
inline constexpr std::int32_t kFillHeightWithoutWorkArea = 800;
// The monitor of a fill is the one this far below the middle of the target's visible top.
inline constexpr std::int32_t kMonitorProbeDepth = 4;

// The bar height less the overlap, each scaled on its own.
constexpr std::int32_t bar_offset(std::uint32_t dpi) {
    if (dpi == 0) return kOffsetAtUnknownDpi;
    return scale_by_dpi(kBarHeight, dpi) - scale_by_dpi(kBarOverlap, dpi);
}

// The bar's visible extent and the target's visible top, computed from two reads of the bar's rectangle.
struct BarFrame {
    std::int32_t left = 0;   // L
    std::int32_t width = 0;  // W
    std::int32_t top = 0;    // Y: the target's visible top
};

BarFrame bar_frame(const platform::Rect& first_read, const FrameInsets& bar_insets,
                   const platform::Rect& second_read, std::uint32_t dpi);

// The width of a window's visible frame.
std::int32_t visible_width(const platform::Rect& window, const FrameInsets& insets);

// The final position of a kept-size target whose visible frame is `target_width` wide.
platform::Point keep_position(const BarFrame& bar, std::int32_t target_width, const FrameInsets& insets,
                              Align align);

// The point whose monitor a fill uses.
platform::Point fill_monitor_probe(const BarFrame& bar);

struct Placement {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    friend bool operator==(const Placement&, const Placement&) = default;
};

// The final rectangle of a filled target: the bar's visible width, down to the work area's bottom (absent
// when the work area cannot be read).
Placement fill_rect(const BarFrame& bar, const FrameInsets& insets, std::optional<std::int32_t> work_bottom);

}  // namespace nivolet::windows
