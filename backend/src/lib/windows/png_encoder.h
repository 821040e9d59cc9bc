#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace nivolet::windows {

// An RGBA image, 8 bits per channel, rows top-down, as PNG bytes; none when encoding fails.
std::optional<std::vector<std::uint8_t>> encode_png_rgba(std::span<const std::uint8_t> pixels,
                                                         std::int32_t width, std::int32_t height);

}  // namespace nivolet::windows
