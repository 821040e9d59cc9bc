#pragma once

#include "lib/windows/frame_insets.h"
#include "platform/desktop.h"

namespace nivolet::windows {

// The window's invisible frame from its window rectangle and the window manager's visible frame bounds;
// all four widths are 0 when either cannot be read.
FrameInsets frame_rect(platform::WindowApi& windows, platform::DwmApi& dwm, platform::Hwnd hwnd);

}  // namespace nivolet::windows
