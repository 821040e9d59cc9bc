/*
 * Turns a _NET_WM_ICON item list into one BGRA image. A scan walks the list entry by entry and
 * keeps the best-sized entry according to better(). The chosen entry's ARGB items are then split
 * into bytes.
 */
#include "platform/linux/icon_pixels.h"

#include <algorithm>

namespace nivolet::platform::linux_binding {
namespace {

// Any side above this ends the scan, so width × height stays bounded at 16,777,216 items at most.
constexpr std::uint32_t kMaxIconSide = 4096;

struct Candidate {
    std::uint32_t width;
    std::uint32_t height;
    std::size_t offset;  // of the first pixel item
};

// Better means nearer the large size: exactly it, then the smallest above, then the largest below.
bool better(const Candidate& a, const Candidate& b) {
    const auto side = [](const Candidate& c) { return std::max(c.width, c.height); };
    const std::uint32_t target = kLargeIconSize;
    const auto sa = side(a);
    const auto sb = side(b);
    // When exactly one of the two reaches the target, that one wins; against 32, sides 48 and 16
    // give 48.
    if ((sa >= target) != (sb >= target)) return sa >= target;
    // When both are at or above the target, the smaller wins (32 beats 48); when both are below,
    // the larger wins (24 beats 16).
    return sa >= target ? sa < sb : sa > sb;
}

}  // namespace

std::optional<BgraImage> large_icon_from_items(std::span<const std::uint32_t> items) {
    std::optional<Candidate> chosen;
    std::size_t at = 0;
    while (at + 2 <= items.size()) {
        const std::uint32_t width = items[at];
        const std::uint32_t height = items[at + 1];
        // A zero or oversized side, or a pixel count that would run past the list's end, stops the
        // scan; entries already seen still count.
        if (width == 0 || height == 0 || width > kMaxIconSide || height > kMaxIconSide) break;
        const std::size_t count = std::size_t{width} * height;
        if (items.size() - (at + 2) < count) break;
        const Candidate candidate{width, height, at + 2};
        // Ties keep the earlier entry, because better() is strict.
        if (!chosen || better(candidate, *chosen)) chosen = candidate;
        at += 2 + count;
    }
    if (!chosen) return std::nullopt;
    BgraImage image;
    image.width = static_cast<std::int32_t>(chosen->width);
    image.height = static_cast<std::int32_t>(chosen->height);
    image.pixels.resize(std::size_t{chosen->width} * chosen->height * 4);
    // Each item is 0xAARRGGBB; stored little-endian it is already blue, green, red, alpha.
    for (std::size_t i = 0; i < std::size_t{chosen->width} * chosen->height; ++i) {
        const std::uint32_t argb = items[chosen->offset + i];
        image.pixels[i * 4 + 0] = static_cast<std::byte>(argb & 0xFF);
        image.pixels[i * 4 + 1] = static_cast<std::byte>((argb >> 8) & 0xFF);
        image.pixels[i * 4 + 2] = static_cast<std::byte>((argb >> 16) & 0xFF);
        image.pixels[i * 4 + 3] = static_cast<std::byte>((argb >> 24) & 0xFF);
    }
    return image;
}

}  // namespace nivolet::platform::linux_binding
