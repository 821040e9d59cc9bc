/*
 * Checks large_icon_from_items, which reads a flat list of image records (width, height, then
 * width × height ARGB items), picks one image and returns its side with four bytes per pixel.
 * icon_list builds such lists from (side, colour) pairs. The tests cover the side picked from
 * several images, the byte order of a pixel, and lists that hold no complete image.
 */
#include "platform/linux/icon_pixels.h"

#include <gtest/gtest.h>

namespace nivolet::platform::linux_binding {
namespace {

std::vector<std::uint32_t> icon_list(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& sizes) {
    std::vector<std::uint32_t> items;
    for (const auto& [side, argb] : sizes) {
        items.push_back(side);
        items.push_back(side);
        // Side 2 with colour 7 gives 2, 2, 7, 7, 7, 7; the product is taken in std::size_t.
        items.insert(items.end(), std::size_t{side} * side, argb);
    }
    return items;
}

TEST(IconPixels, TheImageNearestTheLargeIconSizeIsChosen) {
    struct Case {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> sizes;
        std::int32_t side;
    };
    // Each case lists its images in list order with the side expected back; a lone image is
    // returned whatever its side.
    const std::vector<Case> cases{
        {{{16, 1}, {32, 2}, {48, 3}}, 32},
        {{{48, 3}, {16, 1}, {128, 4}}, 48},
        {{{16, 1}, {24, 2}}, 24},
        {{{256, 1}}, 256},
    };
    for (const auto& c : cases) {
        const auto image = large_icon_from_items(icon_list(c.sizes));
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width, c.side);
        EXPECT_EQ(image->height, c.side);
        EXPECT_EQ(image->pixels.size(), std::size_t(c.side) * c.side * 4);
    }
}

TEST(IconPixels, ArgbItemsBecomeBlueGreenRedAlphaBytes) {
    const auto image = large_icon_from_items(icon_list({{2, 0x80FF4020}}));
    ASSERT_TRUE(image);
    // 0x80FF4020 splits into alpha 0x80, red 0xFF, green 0x40 and blue 0x20, so the first pixel
    // reads 20 40 FF 80.
    const std::vector<std::byte> pixel{std::byte{0x20}, std::byte{0x40}, std::byte{0xFF}, std::byte{0x80}};
    EXPECT_TRUE(std::equal(pixel.begin(), pixel.end(), image->pixels.begin()));
}

TEST(IconPixels, ShortOrEmptyListsGiveNoImage) {
    // These are an empty list, a width alone, a 32 × 32 header with three pixels, a zero side, and
    // a 5000 × 5000 header with one pixel.
    const std::vector<std::vector<std::uint32_t>> broken{
        {}, {32}, {32, 32, 1, 2, 3}, {0, 0}, {5000, 5000, 0},
    };
    for (const auto& items : broken) EXPECT_FALSE(large_icon_from_items(items));
    // A complete image before a truncated one still counts.
    auto items = icon_list({{2, 7}});
    items.insert(items.end(), {64, 64, 1});
    EXPECT_EQ(large_icon_from_items(items)->width, 2);
}

}  // namespace
}  // namespace nivolet::platform::linux_binding
