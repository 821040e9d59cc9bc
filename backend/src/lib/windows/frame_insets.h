#pragma once

#include <cstdint>

#include "platform/types.h"

namespace nivolet::windows {

// The widths of a window's invisible frame on its four sides: its window rectangle less its visible frame.
struct FrameInsets {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    friend bool operator==(const FrameInsets&, const FrameInsets&) = default;
};

constexpr FrameInsets insets_between(const platform::Rect& window, const platform::Rect& visible) {
    return {visible.left - window.left, visible.top - window.top, window.right - visible.right,
            window.bottom - visible.bottom};
}

}  // namespace nivolet::windows
