/*
 * Converts platform edge rectangles into origin-and-size WindowRects and serialises them as
 * ordered JSON with keys x, y, w, h.
 */
#include "lib/windows/window_rect.h"

namespace nivolet::windows {

WindowRect window_rect_of(const platform::Rect& rect) {
    // Size comes from edge differences: left 10 and right 110 give w 100.
    return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

nlohmann::ordered_json to_json(const WindowRect& rect) {
    nlohmann::ordered_json json;
    json["x"] = rect.x;
    json["y"] = rect.y;
    json["w"] = rect.w;
    json["h"] = rect.h;
    return json;
}

std::optional<WindowRect> get_window_rect(platform::WindowApi& windows, platform::Hwnd hwnd) {
    const auto rect = windows.get_window_rect(hwnd);
    if (!rect) return std::nullopt;
    return window_rect_of(*rect);
}

}  // namespace nivolet::windows
