/*
 * Converts between the raw 32-bit items of an X strut property and a `Strut`, and works out what
 * such reservations do to monitors. `strut_from_items` reads the twelve-item partial form or the
 * four-item whole-edge form, and `strut_items` writes all twelve back.
 * `strut_reaches_other_monitors` turns each nonzero thickness into a band rectangle and tests it
 * against the other monitors, while `work_area_from_struts` trims one monitor by every strut whose
 * range meets it. Strut ranges are inclusive at both ends, whereas `Rect` right and bottom act as
 * exclusive bounds, so each conversion adds or subtracts one.
 */
#include "platform/linux/work_area.h"

#include <algorithm>

namespace nivolet::platform::linux_binding {
namespace {

// Ranges along an edge are inclusive at both ends.
bool overlaps(std::int32_t start, std::int32_t end, std::int32_t low, std::int32_t high_exclusive) {
    // A range with start after end meets nothing. For example, the range 100..199 misses the span
    // 0..100 because 100 < 100 fails, but it meets the span 150..300.
    return start <= end && start < high_exclusive && end >= low;
}

bool overlap(const Rect& a, const Rect& b) {
    return std::min(a.right, b.right) > std::max(a.left, b.left) &&
           std::min(a.bottom, b.bottom) > std::max(a.top, b.top);
}

}  // namespace

Strut strut_from_items(std::span<const std::uint32_t> items, Rect screen) {
    Strut strut;
    // With fewer than four items, the all-zero strut is returned, so every thickness is 0 and
    // nothing is reserved.
    if (items.size() < kStrutItems) return strut;
    // Each item is reinterpreted as a signed 32-bit value.
    const auto at = [&](std::size_t i) { return static_cast<std::int32_t>(items[i]); };
    strut.left = at(0);
    strut.right = at(1);
    strut.top = at(2);
    strut.bottom = at(3);
    // Between four and eleven items, the value is read as the older whole-edge form.
    if (items.size() >= kStrutPartialItems) {
        strut.left_start_y = at(4);
        strut.left_end_y = at(5);
        strut.right_start_y = at(6);
        strut.right_end_y = at(7);
        strut.top_start_x = at(8);
        strut.top_end_x = at(9);
        strut.bottom_start_x = at(10);
        strut.bottom_end_x = at(11);
    } else {
        // The older form covers each edge end to end. On a screen {0,0,3840,1080}, the left and
        // right ranges become 0..1079 and the top and bottom ranges become 0..3839.
        strut.left_start_y = strut.right_start_y = screen.top;
        strut.left_end_y = strut.right_end_y = screen.bottom - 1;
        strut.top_start_x = strut.bottom_start_x = screen.left;
        strut.top_end_x = strut.bottom_end_x = screen.right - 1;
    }
    return strut;
}

// This is the inverse of the partial read, in the same item order; a negative field wraps to a
// large unsigned item.
std::array<std::uint32_t, kStrutPartialItems> strut_items(const Strut& strut) {
    const auto u = [](std::int32_t v) { return static_cast<std::uint32_t>(v); };
    return {u(strut.left),          u(strut.right),          u(strut.top),
            u(strut.bottom),        u(strut.left_start_y),   u(strut.left_end_y),
            u(strut.right_start_y), u(strut.right_end_y),    u(strut.top_start_x),
            u(strut.top_end_x),     u(strut.bottom_start_x), u(strut.bottom_end_x)};
}

bool strut_reaches_other_monitors(const Strut& strut, Rect screen, Rect own, std::span<const Rect> monitors) {
    // The inner end of each band lies at the strut's thickness from the whole screen's edge, and
    // +1 makes the inclusive range end exclusive. A top strut of 30 over x 0..1919 gives the band
    // {0,0,1920,30}.
    std::vector<Rect> bands;
    if (strut.top > 0)
        bands.push_back({strut.top_start_x, screen.top, strut.top_end_x + 1, screen.top + strut.top});
    if (strut.bottom > 0)
        bands.push_back(
            {strut.bottom_start_x, screen.bottom - strut.bottom, strut.bottom_end_x + 1, screen.bottom});
    if (strut.left > 0)
        bands.push_back({screen.left, strut.left_start_y, screen.left + strut.left, strut.left_end_y + 1});
    if (strut.right > 0)
        bands.push_back(
            {screen.right - strut.right, strut.right_start_y, screen.right, strut.right_end_y + 1});
    return std::any_of(monitors.begin(), monitors.end(), [&](const Rect& monitor) {
        // Monitors are compared by rectangle, so any monitor with the same rectangle as `own` is
        // skipped too. With no nonzero thickness there are no bands and the result is false.
        return monitor != own && std::any_of(bands.begin(), bands.end(),
                                             [&](const Rect& band) { return overlap(band, monitor); });
    });
}

// Each strut can only pull edges inward through max and min, so the order of struts does not
// change the result. Example: screen {0,0,1920,2160}, upper monitor {0,0,1920,1080} and lower
// monitor {0,1080,1920,2160}, with a top strut of 30. The upper monitor's top becomes 30, while
// for the lower monitor the edge 30 is not past its top 1080, so it is left alone.
Rect work_area_from_struts(Rect monitor, Rect screen, std::span<const Strut> struts) {
    Rect work = monitor;
    for (const auto& strut : struts) {
        if (strut.top > 0 && overlaps(strut.top_start_x, strut.top_end_x, monitor.left, monitor.right)) {
            const std::int32_t edge = screen.top + strut.top;
            // The edge is clamped to the far side, so an oversized strut shrinks the area to zero
            // height instead of inverting it.
            if (edge > monitor.top) work.top = std::max(work.top, std::min(edge, monitor.bottom));
        }
        if (strut.bottom > 0 &&
            overlaps(strut.bottom_start_x, strut.bottom_end_x, monitor.left, monitor.right)) {
            const std::int32_t edge = screen.bottom - strut.bottom;
            // The same clamp applies from below: the bottom never rises above the monitor's top.
            if (edge < monitor.bottom) work.bottom = std::min(work.bottom, std::max(edge, monitor.top));
        }
        if (strut.left > 0 && overlaps(strut.left_start_y, strut.left_end_y, monitor.top, monitor.bottom)) {
            const std::int32_t edge = screen.left + strut.left;
            if (edge > monitor.left) work.left = std::max(work.left, std::min(edge, monitor.right));
        }
        if (strut.right > 0 &&
            overlaps(strut.right_start_y, strut.right_end_y, monitor.top, monitor.bottom)) {
            const std::int32_t edge = screen.right - strut.right;
            if (edge < monitor.right) work.right = std::min(work.right, std::max(edge, monitor.left));
        }
    }
    return work;
}

}  // namespace nivolet::platform::linux_binding
