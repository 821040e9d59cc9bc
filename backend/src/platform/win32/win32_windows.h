/*
 * Declares the Windows implementation of WindowApi: thin wrappers over user32 window queries,
 * placement, showing, messaging, cursor position and DPI.
 */
#pragma once

#include "platform/desktop.h"

namespace nivolet::platform::win32 {

class Win32Windows final : public WindowApi {
public:
    // The visitor returns false to stop the walk early, which still counts as success; an
    // exception it throws is rethrown after the walk.
    OsResult<void> enum_windows(const std::function<bool(Hwnd)>& visit) override;
    bool is_window_visible(Hwnd hwnd) override;
    bool is_window(Hwnd hwnd) override;
    bool is_zoomed(Hwnd hwnd) override;
    std::int32_t get_window_text_length(Hwnd hwnd) override;
    // Capacity counts UTF-16 units including the terminator, so a window whose
    // get_window_text_length is 5 needs capacity 6 for the whole text.
    std::string get_window_text(Hwnd hwnd, std::int32_t capacity) override;
    std::string get_class_name(Hwnd hwnd, std::int32_t capacity) override;
    std::uint32_t get_window_thread_process_id(Hwnd hwnd) override;
    std::int64_t get_window_long_ptr(Hwnd hwnd, std::int32_t index) override;
    std::int64_t set_window_long_ptr(Hwnd hwnd, std::int32_t index, std::int64_t value) override;
    OsResult<Rect> get_window_rect(Hwnd hwnd) override;
    OsResult<void> set_window_pos(Hwnd hwnd, Hwnd insert_after, std::int32_t x, std::int32_t y,
                                  std::int32_t cx, std::int32_t cy, std::uint32_t flags) override;
    bool show_window(Hwnd hwnd, std::int32_t command) override;
    bool show_window_async(Hwnd hwnd, std::int32_t command) override;
    OsResult<void> post_message(Hwnd hwnd, std::uint32_t message, std::uint64_t wparam,
                                std::int64_t lparam) override;
    bool set_foreground_window(Hwnd hwnd) override;
    OsResult<Point> get_cursor_pos() override;
    std::uint32_t get_dpi_for_window(Hwnd hwnd) override;
};

}  // namespace nivolet::platform::win32
