#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "platform/os_error.h"
#include "platform/types.h"

// The desktop facade: the window, monitor, appbar, menu, icon, DWM and subclass calls the window rules
// make. One interface per concern; methods stand for the Win32 function of the same name, with its flags
// and constants. Texts are UTF-8: bindings convert at the system call, replacing invalid units by U+FFFD.
namespace nivolet::platform {

class WindowApi {
public:
    virtual ~WindowApi() = default;

    // EnumWindows: visits the top-level windows in the system's order; `visit` answers false to stop.
    [[nodiscard]] virtual OsResult<void> enum_windows(const std::function<bool(Hwnd)>& visit) = 0;
    virtual bool is_window_visible(Hwnd hwnd) = 0;
    virtual bool is_window(Hwnd hwnd) = 0;
    virtual bool is_zoomed(Hwnd hwnd) = 0;
    virtual std::int32_t get_window_text_length(Hwnd hwnd) = 0;
    // GetWindowTextW into a zero-filled buffer of `capacity` UTF-16 units: the units copied, decoded.
    virtual std::string get_window_text(Hwnd hwnd, std::int32_t capacity) = 0;
    // GetClassNameW into a buffer of `capacity` UTF-16 units; empty on failure.
    virtual std::string get_class_name(Hwnd hwnd, std::int32_t capacity) = 0;
    // GetWindowThreadProcessId: the owning process id, 0 when it cannot be read.
    virtual std::uint32_t get_window_thread_process_id(Hwnd hwnd) = 0;
    virtual std::int64_t get_window_long_ptr(Hwnd hwnd, std::int32_t index) = 0;
    // SetWindowLongPtrW: the previous value.
    virtual std::int64_t set_window_long_ptr(Hwnd hwnd, std::int32_t index, std::int64_t value) = 0;
    [[nodiscard]] virtual OsResult<Rect> get_window_rect(Hwnd hwnd) = 0;
    [[nodiscard]] virtual OsResult<void> set_window_pos(Hwnd hwnd, Hwnd insert_after, std::int32_t x,
                                                        std::int32_t y, std::int32_t cx, std::int32_t cy,
                                                        std::uint32_t flags) = 0;
    virtual bool show_window(Hwnd hwnd, std::int32_t command) = 0;
    virtual bool show_window_async(Hwnd hwnd, std::int32_t command) = 0;
    [[nodiscard]] virtual OsResult<void> post_message(Hwnd hwnd, std::uint32_t message, std::uint64_t wparam,
                                                      std::int64_t lparam) = 0;
    virtual bool set_foreground_window(Hwnd hwnd) = 0;
    [[nodiscard]] virtual OsResult<Point> get_cursor_pos() = 0;
    // GetDpiForWindow: 0 when the window is not valid.
    virtual std::uint32_t get_dpi_for_window(Hwnd hwnd) = 0;
};

class DwmApi {
public:
    virtual ~DwmApi() = default;

    // DwmGetWindowAttribute(DWMWA_CLOAKED) into a 32-bit value; the failure carries the call's HRESULT.
    [[nodiscard]] virtual OsResult<std::uint32_t> dwm_get_window_attribute_cloaked(Hwnd hwnd) = 0;
    // DwmGetWindowAttribute(DWMWA_EXTENDED_FRAME_BOUNDS): the visible frame in screen pixels.
    [[nodiscard]] virtual OsResult<Rect> dwm_get_window_attribute_extended_frame_bounds(Hwnd hwnd) = 0;
};

class MonitorApi {
public:
    virtual ~MonitorApi() = default;

    virtual Hmonitor monitor_from_window(Hwnd hwnd, std::uint32_t flags) = 0;
    virtual Hmonitor monitor_from_point(Point point, std::uint32_t flags) = 0;
    // GetMonitorInfoW with a zeroed MONITORINFO of cbSize 40.
    [[nodiscard]] virtual OsResult<MonitorInfo> get_monitor_info(Hmonitor monitor) = 0;
};

// APPBARDATA as the appbar messages read and write it.
struct AppBarData {
    std::uint32_t cb_size = 0;
    Hwnd hwnd = 0;
    std::uint32_t callback_message = 0;
    std::uint32_t edge = 0;
    Rect rc;
    std::int64_t lparam = 0;
    friend bool operator==(const AppBarData&, const AppBarData&) = default;
};

class AppBarApi {
public:
    virtual ~AppBarApi() = default;

    // SHAppBarMessage: the message's result; `data` is updated as the system writes it back.
    virtual std::uint64_t sh_app_bar_message(std::uint32_t message, AppBarData& data) = 0;
};

class MenuApi {
public:
    virtual ~MenuApi() = default;

    [[nodiscard]] virtual OsResult<Hmenu> create_popup_menu() = 0;
    // AppendMenuW; `text` is absent for a separator.
    virtual bool append_menu(Hmenu menu, std::uint32_t flags, std::uint64_t item_id,
                             const std::optional<std::string>& text) = 0;
    // TrackPopupMenu: with TPM_RETURNCMD the chosen item's id, 0 when nothing was chosen.
    virtual std::uint32_t track_popup_menu(Hmenu menu, std::uint32_t flags, std::int32_t x, std::int32_t y,
                                           Hwnd owner) = 0;
    virtual bool destroy_menu(Hmenu menu) = 0;
};

struct FileIconInfo {
    std::uint64_t result = 0;  // what SHGetFileInfoW answered
    Hicon icon = 0;
};

struct IconInfo {
    Hbitmap color = 0;
    Hbitmap mask = 0;
};

struct BitmapSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// The BITMAPINFOHEADER fields GetDIBits is given.
struct BitmapInfoHeader {
    std::uint32_t size = 40;
    std::int32_t width = 0;
    std::int32_t height = 0;  // negative for top-down rows
    std::uint16_t planes = 1;
    std::uint16_t bit_count = 32;
    std::uint32_t compression = 0;  // BI_RGB
};

class IconApi {
public:
    virtual ~IconApi() = default;

    // SHGetFileInfoW(path, 0, &info, sizeof info, flags) for the icon of an existing file.
    virtual FileIconInfo sh_get_file_info_icon(const std::string& path, std::uint32_t flags) = 0;
    [[nodiscard]] virtual OsResult<IconInfo> get_icon_info(Hicon icon) = 0;
    // GetObjectW on a bitmap: its size, zeros when unreadable.
    virtual BitmapSize get_object_bitmap(Hbitmap bitmap) = 0;
    virtual Hdc get_dc(Hwnd hwnd) = 0;
    virtual std::int32_t release_dc(Hwnd hwnd, Hdc dc) = 0;
    // GetDIBits(DIB_RGB_COLORS) into `bits`: the number of scan lines copied, 0 on failure.
    virtual std::int32_t get_di_bits(Hdc dc, Hbitmap bitmap, std::uint32_t start, std::uint32_t lines,
                                     std::span<std::byte> bits, const BitmapInfoHeader& header) = 0;
    virtual bool delete_object(Hgdiobj object) = 0;
    virtual bool destroy_icon(Hicon icon) = 0;
};

struct WindowMessage {
    Hwnd hwnd = 0;
    std::uint32_t message = 0;
    std::uint64_t wparam = 0;
    std::int64_t lparam = 0;
};

// A window subclass procedure. `def_subclass_proc` passes the message on (DefSubclassProc).
using SubclassProc = std::int64_t (*)(const WindowMessage& message, std::uint64_t subclass_id,
                                      std::uint64_t ref_data,
                                      const std::function<std::int64_t()>& def_subclass_proc);

class SubclassApi {
public:
    virtual ~SubclassApi() = default;

    // SetWindowSubclass: installing the same procedure and id again replaces the reference data.
    virtual bool set_window_subclass(Hwnd hwnd, SubclassProc proc, std::uint64_t subclass_id,
                                     std::uint64_t ref_data) = 0;
};

}  // namespace nivolet::platform
