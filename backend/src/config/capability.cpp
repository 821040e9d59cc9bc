/*
 * Builds the program's one default capability. A fixed table of shell service commands is
 * flattened into grant strings of the form "plugin:" + service + "|" + command. These grants are
 * paired with the window-label patterns and the URL opener's scope. A permission check goes
 * through covers_window, which accepts a label when any pattern matches it under
 * shell::wildcard_match. The table is a function-local static, built on first use and shared by
 * every later call of default_capability.
 */
#include "config/capability.h"

#include <algorithm>
#include <array>

#include "shell/url_opener.h"
#include "shell/wildcard.h"

namespace nivolet::config {

namespace {

// One service's name and the command names granted under it; the views point into string literals,
// so they stay valid for the whole run.
struct ServiceGrants {
    std::string_view service;
    std::vector<std::string_view> commands;
};

// The default permission sets of the shell's core services and of its three services, plus the window
// operations and the web-view window creation the pages need.
const std::vector<ServiceGrants>& service_grants() {
    // Constructed once, on the first call, and never changed afterwards; every command listed here
    // becomes a grant for every covered window.
    static const std::vector<ServiceGrants> grants{
        {"app",
         {"bundle_type", "identifier", "name", "register_listener", "remove_listener",
          "supports_multiple_windows", "version", "shell_version"}},
        {"autostart", {"disable", "enable", "is_enabled"}},
        {"event", {"emit", "emit_to", "listen", "unlisten"}},
        {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
        {"menu",
         {"append",
          "create_default",
          "get",
          "insert",
          "is_checked",
          "is_enabled",
          "items",
          "new",
          "popup",
          "prepend",
          "remove",
          "remove_at",
          "set_accelerator",
          "set_as_app_menu",
          "set_as_help_menu_for_nsapp",
          "set_as_window_menu",
          "set_as_windows_menu_for_nsapp",
          "set_checked",
          "set_enabled",
          "set_icon",
          "set_text",
          "text"}},
        {"opener", {"open_url", "reveal_item_in_dir"}},
        {"path",
         {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
          "resolve_directory"}},
        {"resources", {"close"}},
        {"tray",
         {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_icon_with_as_template",
          "set_menu", "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip",
          "set_visible"}},
        {"webview",
         {"create_webview_window", "get_all_webviews", "internal_toggle_devtools", "webview_position",
          "webview_size"}},
        {"window-state", {"filename", "restore_state", "save_window_state"}},
        {"window",
         {"activity_name",
          "available_monitors",
          "center",
          "close",
          "current_monitor",
          "cursor_position",
          "get_all_windows",
          "hide",
          "inner_position",
          "inner_size",
          "internal_toggle_maximize",
          "is_always_on_top",
          "is_closable",
          "is_decorated",
          "is_enabled",
          "is_focused",
          "is_fullscreen",
          "is_maximizable",
          "is_maximized",
          "is_minimizable",
          "is_minimized",
          "is_resizable",
          "is_visible",
          "maximize",
          "minimize",
          "monitor_from_point",
          "outer_position",
          "outer_size",
          "primary_monitor",
          "scale_factor",
          "scene_identifier",
          "set_always_on_top",
          "set_focus",
          "set_size",
          "show",
          "start_dragging",
          "theme",
          "title",
          "toggle_maximize",
          "unmaximize",
          "unminimize"}},
    };
    return grants;
}

}  // namespace

// True when at least one pattern matches the label; with an empty pattern list no window is
// covered, so allows then refuses every command.
bool Capability::covers_window(std::string_view label) const {
    return std::any_of(window_patterns.begin(), window_patterns.end(),
                       [&](const std::string& pattern) { return shell::wildcard_match(pattern, label); });
}

Capability default_capability() {
    Capability capability;
    // These four patterns are the only windows the grants reach; a label that matches none, such
    // as "bar" without the dash, gets no shell command even when that command is granted.
    capability.window_patterns = {"bar-*", "main", "settings", "update"};
    for (const auto& [service, commands] : service_grants()) {
        for (const auto command : commands) {
            // For example service "tray" and command "set_title" give "plugin:tray|set_title", the
            // exact key grants_command looks up; the set keeps a repeated pair only once.
            capability.grants.insert("plugin:" + std::string(service) + "|" + std::string(command));
        }
    }
    // The opener scope comes from the URL opener's own defaults, not from the table above.
    capability.opener_scope = shell::default_opener_scope();
    return capability;
}

}  // namespace nivolet::config
