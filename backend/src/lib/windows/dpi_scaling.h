#pragma once

#include <cstdint>

namespace nivolet::windows {

inline constexpr std::int32_t kLogicalDpi = 96;
// The bar's height in logical pixels: a docked bar's visible height and the reserved strip's thickness.
inline constexpr std::int32_t kBarHeight = 36;

// A length in logical pixels at the window's DPI, truncated toward zero; unscaled when the DPI is unknown
// (0).
constexpr std::int32_t scale_by_dpi(std::int32_t logical, std::uint32_t dpi) {
    if (dpi == 0) return logical;
    return static_cast<std::int32_t>(static_cast<std::int64_t>(logical) * dpi / kLogicalDpi);
}

}  // namespace nivolet::windows
