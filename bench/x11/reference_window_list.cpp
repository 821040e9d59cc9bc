/*
 * Builds the list_windows JSON reply from one snapshot. It walks the windows from the top of the
 * stack down. It keeps managed, shown, titled windows that are not tools, are on the current
 * desktop and are at least 2x2. Each entry gives the window id, its title, its pid, and the
 * process image's file name and full path. The path is read from /proc with readlink and is empty
 * when the link cannot be read.
 */
#include "x11/reference_window_list.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <nlohmann/json.hpp>

namespace nivolet::bench {
namespace {

// An empty title also counts as blank, though read's callers drop empty titles first.
bool blank(const std::string& title) {
    return std::all_of(title.begin(), title.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

}  // namespace

std::string ReferenceWindowList::reply() {
    auto json = nlohmann::ordered_json::array();
    const auto windows = snapshot_.read();
    // Topmost first, each with its process's image path.
    for (auto w = windows.rbegin(); w != windows.rend(); ++w) {
        if (!w->managed || !w->shown || !w->title || w->title->empty() || blank(*w->title)) continue;
        if (w->tool || w->elsewhere || !w->readable || w->width < 2 || w->height < 2) continue;
        std::array<char, 4096> target{};
        const auto link = "/proc/" + std::to_string(w->pid) + "/exe";
        const auto length = readlink(link.c_str(), target.data(), target.size() - 1);
        const std::string path =
            length > 0 ? std::string(target.data(), static_cast<std::size_t>(length)) : "";
        nlohmann::ordered_json info;
        info["hwnd"] = static_cast<std::int64_t>(w->window);
        info["title"] = *w->title;
        info["pid"] = w->pid;
        // With no '/' in the path, npos + 1 wraps to 0 and the whole path is kept, so an empty
        // path gives an empty name.
        info["process"] = path.substr(path.find_last_of('/') + 1);
        info["path"] = path;
        json.push_back(std::move(info));
    }
    return json.dump();
}

}  // namespace nivolet::bench
