/*
 * Turns the bar's rectangle and the target's frame insets into the target's place. bar_frame fixes
 * the bar's visible left and width and the target's visible top. From that band, keep_position
 * places a kept-size target by its alignment, while fill_rect stretches a target to the bar's
 * width, down to the work area's bottom. fill_monitor_probe gives the point whose monitor supplies
 * that bottom. Visible edges are turned back into window coordinates by taking off or adding the
 * insets.
 */
#include "lib/windows/placement_geometry.h"

#include <algorithm>

namespace nivolet::windows {

SizeMode parse_size_mode(std::string_view text) { return text == "keep" ? SizeMode::keep : SizeMode::fill; }

Align parse_align(std::string_view text) {
    if (text == "right") return Align::right;
    if (text == "center") return Align::center;
    return Align::left;
}

BarFrame bar_frame(const platform::Rect& first_read, const FrameInsets& bar_insets,
                   const platform::Rect& second_read, std::uint32_t dpi) {
    const std::int32_t left = first_read.left + bar_insets.left;
    // Left and width come from the first read and the top from the second; e.g. left 100, right
    // 900 and insets of 7 each side give left 107 and width (900 - 7) - 107 = 786.
    const std::int32_t width = (first_read.right - bar_insets.right) - left;
    return {left, width, second_read.top + bar_offset(dpi)};
}

std::int32_t visible_width(const platform::Rect& window, const FrameInsets& insets) {
    return (window.right - insets.right) - (window.left + insets.left);
}

platform::Point keep_position(const BarFrame& bar, std::int32_t target_width, const FrameInsets& insets,
                              Align align) {
    std::int32_t visible_left = bar.left;
    switch (align) {
        case Align::right:
            visible_left = bar.left + bar.width - target_width;
            break;
        case Align::center:
            // Integer division truncates toward zero, so a wider target overhangs both sides evenly.
            visible_left = bar.left + (bar.width - target_width) / 2;
            break;
        case Align::left:
            break;
    }
    // Taking off the insets turns the visible corner into the corner of the window rectangle
    // itself.
    return {visible_left - insets.left, bar.top - insets.top};
}

platform::Point fill_monitor_probe(const BarFrame& bar) {
    return {bar.left + bar.width / 2, bar.top + kMonitorProbeDepth};
}

Placement fill_rect(const BarFrame& bar, const FrameInsets& insets, std::optional<std::int32_t> work_bottom) {
    const std::int32_t bottom = work_bottom.value_or(bar.top + kFillHeightWithoutWorkArea);
    // A work bottom close under the bar still gives the minimum height; e.g. bar top 500 and work
    // bottom 560 give 120, not 60.
    const std::int32_t visible_height = std::max(bottom - bar.top, kMinimumFillHeight);
    return {bar.left - insets.left, bar.top - insets.top, bar.width + insets.left + insets.right,
            visible_height + insets.top + insets.bottom};
}

}  // namespace nivolet::windows
