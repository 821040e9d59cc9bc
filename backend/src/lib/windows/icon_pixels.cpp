/*
 * Converts a BGRA pixel buffer to RGBA in place and forces full opacity when no pixel carries
 * alpha.
 */
#include "lib/windows/icon_pixels.h"

#include <utility>

namespace nivolet::windows {
namespace {

constexpr std::size_t kBytesPerPixel = 4;
constexpr std::size_t kAlpha = 3;
constexpr std::uint8_t kOpaque = 255;

}  // namespace

void icon_pixels_to_rgba(std::span<std::uint8_t> pixels) {
    bool any_alpha = false;
    // Swapping bytes 0 and 2 exchanges blue and red; a trailing partial pixel is left untouched.
    for (std::size_t i = 0; i + kBytesPerPixel <= pixels.size(); i += kBytesPerPixel) {
        std::swap(pixels[i], pixels[i + 2]);
        any_alpha = any_alpha || pixels[i + kAlpha] != 0;
    }
    if (any_alpha) return;
    for (std::size_t i = 0; i + kBytesPerPixel <= pixels.size(); i += kBytesPerPixel)
        pixels[i + kAlpha] = kOpaque;
}

}  // namespace nivolet::windows
