/*
 * Backs WindowApi with user32 calls, converting the program's Hwnd to HWND with to_native and back
 * with from_native. enum_windows drives EnumWindows through visit_window, which reads the caller's
 * visitor from an Enumeration passed as the LPARAM and records whether the walk was stopped or
 * failed. Calls that report failure as OsResult clear the last error first, so an error afterwards
 * reflects that call; the others return the system's answer directly.
 */
#include "platform/win32/win32_windows.h"

#include <windows.h>

#include <exception>
#include <vector>

#include "platform/win32/native_handles.h"

namespace nivolet::platform::win32 {
namespace {

// State shared between enum_windows and visit_window for one walk; it lives on enum_windows'
// stack, so it stays valid throughout EnumWindows.
struct Enumeration {
    const std::function<bool(Hwnd)>& visit;
    // Set when the visitor asked to stop, so the FALSE from EnumWindows is not taken as an error.
    bool stopped = false;
    std::exception_ptr failure{};
};

// No exception may cross the system's callback; it is carried out and rethrown after EnumWindows.
BOOL CALLBACK visit_window(HWND hwnd, LPARAM context) {
    auto& enumeration = *reinterpret_cast<Enumeration*>(context);
    try {
        if (enumeration.visit(from_native(hwnd))) return TRUE;
        enumeration.stopped = true;
    } catch (...) {
        enumeration.failure = std::current_exception();
    }
    // Both a requested stop and a caught exception end the walk here.
    return FALSE;
}

std::string read_units(std::int32_t capacity, int (*read)(HWND, LPWSTR, int), HWND hwnd) {
    // A zero or negative capacity reads nothing and gives an empty string without calling the
    // system.
    if (capacity <= 0) return {};
    std::vector<wchar_t> buffer(static_cast<std::size_t>(capacity), L'\0');
    const int copied = read(hwnd, buffer.data(), capacity);
    // A failed read and an empty text look the same to the caller: both give an empty string.
    if (copied <= 0) return {};
    return narrow(buffer.data(), static_cast<std::size_t>(copied));
}

// Adapters with a plain signature, so read_units can take either reader as a function pointer.
int window_text(HWND hwnd, LPWSTR buffer, int capacity) { return GetWindowTextW(hwnd, buffer, capacity); }
int class_name(HWND hwnd, LPWSTR buffer, int capacity) { return GetClassNameW(hwnd, buffer, capacity); }

}  // namespace

OsResult<void> Win32Windows::enum_windows(const std::function<bool(Hwnd)>& visit) {
    Enumeration enumeration{visit};
    SetLastError(ERROR_SUCCESS);
    const BOOL finished = EnumWindows(visit_window, reinterpret_cast<LPARAM>(&enumeration));
    // The visitor's exception is rethrown before the result is checked, so it takes precedence
    // over any error.
    if (enumeration.failure) std::rethrow_exception(enumeration.failure);
    // EnumWindows also returns FALSE when visit_window stops it, so only a FALSE without a stop is
    // an error.
    if (!finished && !enumeration.stopped) return std::unexpected(last_error());
    return {};
}

bool Win32Windows::is_window_visible(Hwnd hwnd) { return IsWindowVisible(to_native<HWND>(hwnd)) != FALSE; }

bool Win32Windows::is_window(Hwnd hwnd) { return IsWindow(to_native<HWND>(hwnd)) != FALSE; }

bool Win32Windows::is_zoomed(Hwnd hwnd) { return IsZoomed(to_native<HWND>(hwnd)) != FALSE; }

std::int32_t Win32Windows::get_window_text_length(Hwnd hwnd) {
    return GetWindowTextLengthW(to_native<HWND>(hwnd));
}

std::string Win32Windows::get_window_text(Hwnd hwnd, std::int32_t capacity) {
    return read_units(capacity, window_text, to_native<HWND>(hwnd));
}

std::string Win32Windows::get_class_name(Hwnd hwnd, std::int32_t capacity) {
    return read_units(capacity, class_name, to_native<HWND>(hwnd));
}

std::uint32_t Win32Windows::get_window_thread_process_id(Hwnd hwnd) {
    DWORD pid = 0;
    // Only the process id is kept; the thread id that GetWindowThreadProcessId returns is dropped.
    GetWindowThreadProcessId(to_native<HWND>(hwnd), &pid);
    return pid;
}

std::int64_t Win32Windows::get_window_long_ptr(Hwnd hwnd, std::int32_t index) {
    return GetWindowLongPtrW(to_native<HWND>(hwnd), index);
}

std::int64_t Win32Windows::set_window_long_ptr(Hwnd hwnd, std::int32_t index, std::int64_t value) {
    return SetWindowLongPtrW(to_native<HWND>(hwnd), index, static_cast<LONG_PTR>(value));
}

OsResult<Rect> Win32Windows::get_window_rect(Hwnd hwnd) {
    RECT rect{};
    SetLastError(ERROR_SUCCESS);
    if (!GetWindowRect(to_native<HWND>(hwnd), &rect)) return std::unexpected(last_error());
    return from_native_rect(rect);
}

OsResult<void> Win32Windows::set_window_pos(Hwnd hwnd, Hwnd insert_after, std::int32_t x, std::int32_t y,
                                            std::int32_t cx, std::int32_t cy, std::uint32_t flags) {
    SetLastError(ERROR_SUCCESS);
    if (!SetWindowPos(to_native<HWND>(hwnd), to_native<HWND>(insert_after), x, y, cx, cy, flags)) {
        return std::unexpected(last_error());
    }
    return {};
}

bool Win32Windows::show_window(Hwnd hwnd, std::int32_t command) {
    return ShowWindow(to_native<HWND>(hwnd), command) != FALSE;
}

bool Win32Windows::show_window_async(Hwnd hwnd, std::int32_t command) {
    return ShowWindowAsync(to_native<HWND>(hwnd), command) != FALSE;
}

OsResult<void> Win32Windows::post_message(Hwnd hwnd, std::uint32_t message, std::uint64_t wparam,
                                          std::int64_t lparam) {
    SetLastError(ERROR_SUCCESS);
    if (!PostMessageW(to_native<HWND>(hwnd), message, static_cast<WPARAM>(wparam),
                      static_cast<LPARAM>(lparam))) {
        return std::unexpected(last_error());
    }
    return {};
}

bool Win32Windows::set_foreground_window(Hwnd hwnd) {
    return SetForegroundWindow(to_native<HWND>(hwnd)) != FALSE;
}

OsResult<Point> Win32Windows::get_cursor_pos() {
    POINT point{};
    SetLastError(ERROR_SUCCESS);
    if (!GetCursorPos(&point)) return std::unexpected(last_error());
    return Point{static_cast<std::int32_t>(point.x), static_cast<std::int32_t>(point.y)};
}

std::uint32_t Win32Windows::get_dpi_for_window(Hwnd hwnd) { return GetDpiForWindow(to_native<HWND>(hwnd)); }

}  // namespace nivolet::platform::win32
