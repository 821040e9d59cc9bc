#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop.h"
#include "platform/system.h"

// The top-level windows a user would call program windows, each with its process's image path.
namespace nivolet::windows {

struct WindowInfo {
    platform::Hwnd hwnd = 0;
    std::string title;  // exactly as read, blanks kept
    std::uint32_t pid = 0;
    std::string process;  // the file name of `path`
    std::string path;     // empty when it cannot be read
    friend bool operator==(const WindowInfo&, const WindowInfo&) = default;
};

nlohmann::ordered_json to_json(const WindowInfo& info);
nlohmann::ordered_json to_json(const std::vector<WindowInfo>& list);

// The part after the last backslash or forward slash; the whole path when it has neither.
std::string process_file_name(std::string_view path);

// The full image path of the process in drive-letter form, or none.
std::optional<std::string> process_image_path(platform::ProcessApi& processes, std::uint32_t pid);

// The window filter: appends the window when it passes, and always lets the enumeration go on.
bool list_windows_callback(platform::WindowApi& windows, platform::DwmApi& dwm,
                           platform::ProcessApi& processes, platform::Hwnd hwnd,
                           std::vector<WindowInfo>& list);

// Every listable window in the system's order. A failing enumeration answers what it had listed.
std::vector<WindowInfo> list_windows(platform::WindowApi& windows, platform::DwmApi& dwm,
                                     platform::ProcessApi& processes);

}  // namespace nivolet::windows
