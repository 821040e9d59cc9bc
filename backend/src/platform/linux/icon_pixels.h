#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace nivolet::platform::linux_binding {

// An icon image as a Windows colour bitmap holds it: rows top-down, 4 bytes a pixel in the order blue,
// green, red, alpha.
struct BgraImage {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::byte> pixels;
};

inline constexpr std::int32_t kLargeIconSize = 32;

// Picks from a _NET_WM_ICON list (width, height, then width × height ARGB items, repeated) the image nearest
// the large icon size: that size itself, else the smallest larger one, else the largest.
std::optional<BgraImage> large_icon_from_items(std::span<const std::uint32_t> items);

}  // namespace nivolet::platform::linux_binding
