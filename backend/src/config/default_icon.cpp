/*
 * Draws the 32 x 32 logo at compile time. draw_icon paints each pixel inside a rounded tile,
 * laying a bar rectangle and a window rectangle over it, into one RGBA byte array.
 * default_icon_pixels exposes that array as a span, and default_window_icon copies it into an
 * icon.
 */
#include "config/default_icon.h"

#include <array>

namespace nivolet::config {

namespace {

struct Colour {
    std::uint8_t r, g, b;
};

// A rounded slate tile with a light bar along its top and a window hanging below it.
constexpr Colour kTile{0x33, 0x41, 0x55};
constexpr Colour kBar{0xE2, 0xE8, 0xF0};
constexpr Colour kWindow{0x38, 0xBD, 0xF8};
constexpr int kCornerRadius = 7;
constexpr int kBarTop = 7, kBarBottom = 12, kBarLeft = 4, kBarRight = 27;
constexpr int kWindowTop = 14, kWindowBottom = 26, kWindowLeft = 9, kWindowRight = 22;
constexpr std::uint8_t kOpaque = 0xFF;

// Clamps the point into the square shrunk by the corner radius and compares the distance to the
// clamped point; (0,0) clamps to (7,7), distance squared 98 > 49, so it is outside, while a point
// away from the corners clamps to itself and is inside.
constexpr bool inside_tile(int x, int y) {
    constexpr int side = static_cast<int>(kDefaultIconSide);
    const int cx =
        x < kCornerRadius ? kCornerRadius : (x >= side - kCornerRadius ? side - kCornerRadius - 1 : x);
    const int cy =
        y < kCornerRadius ? kCornerRadius : (y >= side - kCornerRadius ? side - kCornerRadius - 1 : y);
    const int dx = x - cx;
    const int dy = y - cy;
    return dx * dx + dy * dy <= kCornerRadius * kCornerRadius;
}

constexpr bool within(int v, int low, int high) { return v >= low && v <= high; }

constexpr std::array<std::uint8_t, kDefaultIconBytes> draw_icon() {
    std::array<std::uint8_t, kDefaultIconBytes> pixels{};
    for (int y = 0; y < static_cast<int>(kDefaultIconSide); ++y) {
        for (int x = 0; x < static_cast<int>(kDefaultIconSide); ++x) {
            // Skipped pixels keep all four bytes zero, so the rounded corners are fully
            // transparent.
            if (!inside_tile(x, y)) continue;
            Colour colour = kTile;
            if (within(y, kBarTop, kBarBottom) && within(x, kBarLeft, kBarRight)) colour = kBar;
            // Both bounds are inclusive, so the window covers columns 9 to 22 (14 pixels) and rows
            // 14 to 26 (13 pixels).
            if (within(y, kWindowTop, kWindowBottom) && within(x, kWindowLeft, kWindowRight))
                colour = kWindow;
            // Row-major offset with four bytes per pixel: pixel x=9, y=14 starts at (14*32+9)*4 =
            // 1828.
            const auto at =
                (static_cast<std::size_t>(y) * kDefaultIconSide + static_cast<std::size_t>(x)) * 4;
            pixels[at] = colour.r;
            pixels[at + 1] = colour.g;
            pixels[at + 2] = colour.b;
            pixels[at + 3] = kOpaque;
        }
    }
    return pixels;
}

// Evaluated as a constant expression, so the drawing is done by the compiler and none of it runs
// at start-up.
constexpr auto kPixels = draw_icon();

}  // namespace

std::span<const std::uint8_t, kDefaultIconBytes> default_icon_pixels() { return kPixels; }

shell::RgbaIcon default_window_icon() {
    // Gives the caller its own vector of the pixels, so changing the icon leaves kPixels
    // untouched.
    return {kDefaultIconSide, kDefaultIconSide, std::vector<std::uint8_t>(kPixels.begin(), kPixels.end())};
}

}  // namespace nivolet::config
