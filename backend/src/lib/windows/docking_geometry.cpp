/*
 * Works out docking geometry: it parses the mode, places the bar's window rectangle from the work
 * area and the bar's frame insets, and gives the full-width reserved strip.
 */
#include "lib/windows/docking_geometry.h"

namespace nivolet::windows {

DockMode parse_dock_mode(std::string_view text) {
    if (text == "left") return DockMode::left;
    if (text == "right") return DockMode::right;
    return DockMode::full;
}

Placement dock_rect(const platform::Rect& work, DockMode mode, std::int32_t height,
                        const FrameInsets& bar_insets) {
    const std::int32_t work_width = work.right - work.left;
    // Example: a work width of 1921 gives a half of 960, so left takes 960 and right starts 960 in
    // with 961.
    const std::int32_t half = work_width / 2;
    std::int32_t x = work.left;
    std::int32_t width = work_width;
    if (mode == DockMode::left) width = half;
    if (mode == DockMode::right) {
        x = work.left + half;
        width = work_width - half;
    }
    // Moving back by the insets and growing by them makes the visible frame, not the window
    // rectangle, cover the chosen area.
    return {x - bar_insets.left, work.top - bar_insets.top, width + bar_insets.left + bar_insets.right,
            height + bar_insets.top + bar_insets.bottom};
}

platform::Rect reserved_strip(const platform::Rect& work, std::int32_t thickness) {
    return {work.left, work.top, work.right, work.top + thickness};
}

}  // namespace nivolet::windows
