/*
 * Checks the built-in window icon: a 32 by 32 RGBA image with transparent corners, an opaque
 * interior and colours that are not premultiplied.
 */
#include "config/default_icon.h"

#include <gtest/gtest.h>

#include <set>

namespace nivolet::config {
namespace {

// Pixels are stored row by row, four bytes each with alpha last; (16,1) reads byte (1*32+16)*4+3 =
// 195.
std::uint8_t alpha_at(const shell::RgbaIcon& icon, std::uint32_t x, std::uint32_t y) {
    return icon.rgba[(y * icon.width + x) * 4 + 3];
}

TEST(DefaultIconTest, IsThirtyTwoSquareRgbaWithTransparentCornersAndAnOpaqueBody) {
    const auto icon = default_window_icon();
    EXPECT_EQ(icon.width, 32u);
    EXPECT_EQ(icon.height, 32u);
    // 32 * 32 pixels * 4 bytes = 4096.
    ASSERT_EQ(icon.rgba.size(), 4096u);
    for (const auto& [x, y] : {std::pair{0u, 0u}, {31u, 0u}, {0u, 31u}, {31u, 31u}}) {
        EXPECT_EQ(alpha_at(icon, x, y), 0) << x << "," << y;
    }
    EXPECT_EQ(alpha_at(icon, 16, 16), 255);
    EXPECT_EQ(alpha_at(icon, 16, 1), 255);
    // Not premultiplied: transparent pixels carry no colour, opaque ones keep theirs.
    std::set<std::uint32_t> colours;
    for (std::size_t at = 0; at < icon.rgba.size(); at += 4) {
        if (icon.rgba[at + 3] == 0) {
            EXPECT_EQ(icon.rgba[at] | icon.rgba[at + 1] | icon.rgba[at + 2], 0);
        } else {
            // Packs red, green and blue into one number so that distinct colours can be counted.
            colours.insert(icon.rgba[at] << 16 | icon.rgba[at + 1] << 8 | icon.rgba[at + 2]);
        }
    }
    // At least two colours among the opaque pixels, so the body is not a single flat fill.
    EXPECT_GE(colours.size(), 2u);
}

}  // namespace
}  // namespace nivolet::config
