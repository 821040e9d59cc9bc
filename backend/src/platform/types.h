#pragma once

#include <cstdint>

namespace nivolet::platform {

// Native handles travel as signed 64-bit integers, exactly as in every command argument and reply.
using Hwnd = std::int64_t;
using Hmonitor = std::int64_t;
using Hmenu = std::int64_t;
using Hicon = std::int64_t;
using Hbitmap = std::int64_t;
using Hdc = std::int64_t;
using Hgdiobj = std::int64_t;
using Handle = std::int64_t;
using Hkey = std::int64_t;

struct Point {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Rect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

struct MonitorInfo {
    Rect monitor;
    Rect work;
    std::uint32_t flags = 0;
};

}  // namespace nivolet::platform
