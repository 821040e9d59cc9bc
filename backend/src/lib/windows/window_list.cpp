/*
 * Builds the list of program windows. list_windows enumerates top-level windows and hands each to
 * list_windows_callback. The callback drops invisible, untitled, blank-titled, tool, cloaked and
 * tiny windows. It records each remaining window with its process id and the image path and file
 * name of that process. The results serialize to ordered JSON with a fixed key order.
 */
#include "lib/windows/window_list.h"

#include "lib/text/whitespace.h"
#include "platform/win32_constants.h"

namespace nivolet::windows {
namespace {

// A window smaller than this in either direction is not a program window.
constexpr std::int32_t kMinimumListedSize = 2;
// QueryFullProcessImageNameW's buffer, in UTF-16 units; a longer path does not fit and gives none.
constexpr std::uint32_t kImagePathCapacity = 260;
// Flag 0 asks for the Win32 path form rather than a native device path.
constexpr std::uint32_t kWin32PathFormat = 0;

bool is_cloaked(platform::DwmApi& dwm, platform::Hwnd hwnd) {
    const auto cloaked = dwm.dwm_get_window_attribute_cloaked(hwnd);
    // A failed attribute read counts as not cloaked, so the window stays listed.
    return cloaked.has_value() && *cloaked != 0;
}

}  // namespace

nlohmann::ordered_json to_json(const WindowInfo& info) {
    nlohmann::ordered_json json;
    json["hwnd"] = info.hwnd;
    json["title"] = info.title;
    json["pid"] = info.pid;
    json["process"] = info.process;
    json["path"] = info.path;
    return json;
}

nlohmann::ordered_json to_json(const std::vector<WindowInfo>& list) {
    auto json = nlohmann::ordered_json::array();
    for (const auto& info : list) json.push_back(to_json(info));
    return json;
}

std::string process_file_name(std::string_view path) {
    const auto separator = path.find_last_of("\\/");
    // E.g. C:\Apps\tool.exe gives tool.exe; an empty path gives an empty name.
    if (separator == std::string_view::npos) return std::string(path);
    return std::string(path.substr(separator + 1));
}

std::optional<std::string> process_image_path(platform::ProcessApi& processes, std::uint32_t pid) {
    const auto process = processes.open_process(platform::kProcessQueryLimitedInformation, false, pid);
    // Both zero and the invalid-handle value are treated as a failed open.
    if (!process || *process == 0 || *process == platform::kInvalidHandleValue) return std::nullopt;
    auto path = processes.query_full_process_image_name(*process, kWin32PathFormat, kImagePathCapacity);
    // The handle is closed before the query's result is checked, so a failed query still releases
    // it.
    processes.close_handle(*process);
    if (!path) return std::nullopt;
    return std::move(*path);
}

bool list_windows_callback(platform::WindowApi& windows, platform::DwmApi& dwm,
                           platform::ProcessApi& processes, platform::Hwnd hwnd,
                           std::vector<WindowInfo>& list) {
    constexpr bool kGoOn = true;
    if (!windows.is_window_visible(hwnd)) return kGoOn;
    const std::int32_t length = windows.get_window_text_length(hwnd);
    if (length == 0) return kGoOn;
    // The buffer is one unit longer than the reported length, to leave room for the terminator.
    std::string title = windows.get_window_text(hwnd, length + 1);
    // Titles made only of whitespace are skipped, but a kept title is stored untrimmed.
    if (text::trim_unicode_whitespace(title).empty()) return kGoOn;
    if ((windows.get_window_long_ptr(hwnd, platform::kGwlExStyle) & platform::kWsExToolWindow) != 0)
        return kGoOn;
    if (is_cloaked(dwm, hwnd)) return kGoOn;
    const auto rect = windows.get_window_rect(hwnd);
    if (!rect) return kGoOn;
    if (rect->right - rect->left < kMinimumListedSize || rect->bottom - rect->top < kMinimumListedSize) {
        return kGoOn;
    }
    const std::uint32_t pid = windows.get_window_thread_process_id(hwnd);
    // An unreadable image path lists the window with an empty path and process name rather than
    // dropping it.
    std::string path = process_image_path(processes, pid).value_or(std::string());
    std::string process = process_file_name(path);
    list.push_back({hwnd, std::move(title), pid, std::move(process), std::move(path)});
    return kGoOn;
}

std::vector<WindowInfo> list_windows(platform::WindowApi& windows, platform::DwmApi& dwm,
                                     platform::ProcessApi& processes) {
    std::vector<WindowInfo> list;
    // A failing enumeration is ignored: the list stands as far as it was built.
    (void)windows.enum_windows(
        [&](platform::Hwnd hwnd) { return list_windows_callback(windows, dwm, processes, hwnd, list); });
    return list;
}

}  // namespace nivolet::windows
