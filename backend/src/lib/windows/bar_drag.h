#pragma once

#include <cstdint>
#include <expected>
#include <mutex>
#include <string>

#include "lib/windows/appbar_table.h"
#include "lib/windows/window_platform.h"

// The bar's own drag, from the live cursor, and folding a bar back to its height.
namespace nivolet::windows {

// Where the cursor grips the bar: the cursor less the bar's top-left corner at the start of a drag. One
// pair for the whole process (one drag at a time), (0, 0) before the first drag.
class DragOffset {
public:
    void set(platform::Point offset);
    platform::Point get();

private:
    std::mutex mutex_;
    platform::Point offset_;
};

// A bar taller than its height by more than this is folded back.
inline constexpr std::int32_t kCollapseSlack = 16;

// Gives the bar's reservation up, then notes where the cursor grips it.
std::expected<void, std::string> begin_bar_drag(const WindowPlatform& platform, AppbarTable& table,
                                                DragOffset& drag, platform::Hwnd bar);
// Moves the bar so that the cursor keeps its grip.
std::expected<void, std::string> bar_drag_move(const WindowPlatform& platform, DragOffset& drag,
                                               platform::Hwnd bar);
// Folds the window back to `height` logical pixels when something made it taller; keeps place and width.
std::expected<void, std::string> collapse_to_height(const WindowPlatform& platform, platform::Hwnd window,
                                                    std::int32_t height);

}  // namespace nivolet::windows
