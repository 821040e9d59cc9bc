/*
 * Drags a bar by the live cursor. begin_bar_drag drops the bar's reservation and stores the
 * cursor's offset from the bar's top-left corner in a shared DragOffset. Each later bar_drag_move
 * places the bar at the cursor less that offset, so a move uses whatever grip the last begin
 * stored. collapse_to_height shrinks a window back to a DPI-scaled height once it has grown past
 * the slack. Win32 failures come back as error text.
 */
#include "lib/windows/bar_drag.h"

#include "lib/errors/error_text.h"
#include "lib/windows/appbar.h"
#include "lib/windows/dpi_scaling.h"
#include "platform/win32_constants.h"

namespace nivolet::windows {
namespace {

using platform::kSwpAsyncWindowPos;
using platform::kSwpNoActivate;
using platform::kSwpNoMove;
using platform::kSwpNoSize;
using platform::kSwpNoZOrder;

// Moves without resizing, reordering or activating, and asks for the position change
// asynchronously.
constexpr std::uint32_t kDragMoveFlags = kSwpAsyncWindowPos | kSwpNoZOrder | kSwpNoActivate | kSwpNoSize;
// Resizes only: the position passed is ignored, and z-order and activation stay as they are.
constexpr std::uint32_t kCollapseFlags = kSwpNoMove | kSwpNoZOrder | kSwpNoActivate;
static_assert(kDragMoveFlags == 0x4015 && kCollapseFlags == 0x16);

}  // namespace

void DragOffset::set(platform::Point offset) {
    const std::lock_guard lock(mutex_);
    offset_ = offset;
}

platform::Point DragOffset::get() {
    const std::lock_guard lock(mutex_);
    return offset_;
}

std::expected<void, std::string> begin_bar_drag(const WindowPlatform& platform, AppbarTable& table,
                                                DragOffset& drag, platform::Hwnd bar) {
    // The reservation goes first, even when the cursor or the rectangle then cannot be read.
    appbar_remove(platform, table, bar);
    const auto cursor = platform.windows.get_cursor_pos();
    if (!cursor) return std::unexpected(errors::win32_error_text(platform.messages, cursor.error()));
    const auto rect = platform.windows.get_window_rect(bar);
    if (!rect) return std::unexpected(errors::win32_error_text(platform.messages, rect.error()));
    // Cursor (500, 30) over a bar at (420, 10) stores grip (80, 20).
    drag.set({cursor->x - rect->left, cursor->y - rect->top});
    return {};
}

std::expected<void, std::string> bar_drag_move(const WindowPlatform& platform, DragOffset& drag,
                                               platform::Hwnd bar) {
    const auto cursor = platform.windows.get_cursor_pos();
    if (!cursor) return std::unexpected(errors::win32_error_text(platform.messages, cursor.error()));
    const platform::Point grip = drag.get();
    // With grip (80, 20), cursor (600, 45) places the bar at (520, 25).
    const auto moved = platform.windows.set_window_pos(bar, platform::kHwndTop, cursor->x - grip.x,
                                                       cursor->y - grip.y, 0, 0, kDragMoveFlags);
    if (!moved) return std::unexpected(errors::win32_error_text(platform.messages, moved.error()));
    return {};
}

std::expected<void, std::string> collapse_to_height(const WindowPlatform& platform, platform::Hwnd window,
                                                    std::int32_t height) {
    const auto rect = platform.windows.get_window_rect(window);
    if (!rect) return std::unexpected(errors::win32_error_text(platform.messages, rect.error()));
    // Turns the logical height into physical pixels for the window's DPI before comparing it with
    // the window rectangle.
    const std::int32_t folded = scale_by_dpi(height, platform.windows.get_dpi_for_window(window));
    // With folded 40, a window up to 56 tall is left alone and one 57 tall is folded back to 40.
    if (rect->bottom - rect->top <= folded + kCollapseSlack) return {};
    const auto resized = platform.windows.set_window_pos(window, platform::kHwndTop, 0, 0,
                                                         rect->right - rect->left, folded, kCollapseFlags);
    if (!resized) return std::unexpected(errors::win32_error_text(platform.messages, resized.error()));
    return {};
}

}  // namespace nivolet::windows
