#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>

#include "platform/desktop.h"

namespace nivolet::windows {

// A window rectangle as GetWindowRect reports it (invisible borders included), as the pages see it.
struct WindowRect {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t w = 0;
    std::int32_t h = 0;
    friend bool operator==(const WindowRect&, const WindowRect&) = default;
};

WindowRect window_rect_of(const platform::Rect& rect);
nlohmann::ordered_json to_json(const WindowRect& rect);

// Absent when the rectangle cannot be read (no such window, handle 0, destroyed meanwhile).
std::optional<WindowRect> get_window_rect(platform::WindowApi& windows, platform::Hwnd hwnd);

}  // namespace nivolet::windows
