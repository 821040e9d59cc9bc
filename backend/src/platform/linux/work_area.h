#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/types.h"

namespace nivolet::platform::linux_binding {

// A client's reservation along the screen's edges (_NET_WM_STRUT_PARTIAL): each thickness measured from
// that edge of the whole screen, with the range along the edge it covers.
struct Strut {
    std::int32_t left = 0;
    std::int32_t right = 0;
    std::int32_t top = 0;
    std::int32_t bottom = 0;
    std::int32_t left_start_y = 0;
    std::int32_t left_end_y = 0;
    std::int32_t right_start_y = 0;
    std::int32_t right_end_y = 0;
    std::int32_t top_start_x = 0;
    std::int32_t top_end_x = 0;
    std::int32_t bottom_start_x = 0;
    std::int32_t bottom_end_x = 0;
    friend bool operator==(const Strut&, const Strut&) = default;
};

inline constexpr std::size_t kStrutPartialItems = 12;
inline constexpr std::size_t kStrutItems = 4;

// Reads the twelve items of a partial strut, or the four of the older whole-edge strut.
Strut strut_from_items(std::span<const std::uint32_t> items, Rect screen);
std::array<std::uint32_t, kStrutPartialItems> strut_items(const Strut& strut);

// Whether the band a strut reserves, from the screen's edge to the strut's inner side, takes space of a
// monitor other than `own`. Reservations count from the edge of the whole screen, so a strip along an edge
// that another monitor lies beyond (the top of a monitor below another) cannot be reserved alone.
bool strut_reaches_other_monitors(const Strut& strut, Rect screen, Rect own, std::span<const Rect> monitors);

// The monitor's rectangle less every reservation that reaches into it.
Rect work_area_from_struts(Rect monitor, Rect screen, std::span<const Strut> struts);

}  // namespace nivolet::platform::linux_binding
