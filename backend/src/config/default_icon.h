#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "shell/tray.h"

namespace nivolet::config {

inline constexpr std::uint32_t kDefaultIconSide = 32;
inline constexpr std::size_t kDefaultIconBytes = std::size_t{kDefaultIconSide} * kDefaultIconSide * 4;

// The product's logo as 32 x 32 RGBA pixels (not premultiplied, rows from the top), compiled in.
std::span<const std::uint8_t, kDefaultIconBytes> default_icon_pixels();
shell::RgbaIcon default_window_icon();

}  // namespace nivolet::config
