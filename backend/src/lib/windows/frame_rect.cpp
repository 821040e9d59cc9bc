/*
 * Measures a window's invisible frame as the gap between its window rectangle and the window
 * manager's extended frame bounds.
 */
#include "lib/windows/frame_rect.h"

namespace nivolet::windows {

FrameInsets frame_rect(platform::WindowApi& windows, platform::DwmApi& dwm, platform::Hwnd hwnd) {
    const auto window = windows.get_window_rect(hwnd);
    if (!window) return {};
    const auto visible = dwm.dwm_get_window_attribute_extended_frame_bounds(hwnd);
    if (!visible) return {};
    return insets_between(*window, *visible);
}

}  // namespace nivolet::windows
