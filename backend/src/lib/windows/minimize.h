#pragma once

#include <cstdint>
#include <set>
#include <span>

#include "platform/desktop.h"
#include "platform/system.h"

namespace nivolet::windows {

// What `minimize_others` spares besides tool, hidden, untitled and cloaked windows.
struct MinimizeContext {
    std::set<platform::Hwnd> keep;
    std::uint32_t own_pid = 0;
};

// Posts the minimise command; a failure is dropped.
void minimize_window(platform::WindowApi& windows, platform::Hwnd hwnd);

// Minimises the window when it passes the tests; always lets the enumeration go on.
bool minimize_others_callback(platform::WindowApi& windows, platform::DwmApi& dwm, platform::Hwnd hwnd,
                              const MinimizeContext& context);

// Minimises every visible, titled, non-tool, non-cloaked top-level window of every other process, except
// the windows in `keep`.
void minimize_others(platform::WindowApi& windows, platform::DwmApi& dwm, platform::ProcessApi& processes,
                     std::span<const std::int64_t> keep);

}  // namespace nivolet::windows
