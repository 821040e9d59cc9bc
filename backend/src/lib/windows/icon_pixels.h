#pragma once

#include <cstdint>
#include <span>

namespace nivolet::windows {

// Turns a colour bitmap's pixels (blue, green, red, alpha) into RGBA in place. An icon whose alpha is zero
// everywhere has no alpha channel at all, so it becomes fully opaque; otherwise alpha stays as it is.
void icon_pixels_to_rgba(std::span<std::uint8_t> pixels);

}  // namespace nivolet::windows
