#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/types.h"

namespace nivolet::platform::linux_binding {

// The window styles that one of the program's own windows is asked to take.
struct OwnWindowStyle {
    bool no_activate = false;  // a click does not focus it, nor does showing it
    bool tool_window = false;  // no taskbar or pager entry
    friend bool operator==(const OwnWindowStyle&, const OwnWindowStyle&) = default;
};

struct PopupMenuItem {
    bool separator = false;
    std::uint64_t id = 0;
    std::string text;
    friend bool operator==(const PopupMenuItem&, const PopupMenuItem&) = default;
};

// What only the GTK shell can do for the desktop binding, registered by the composition root: its windows
// are GTK's (GTK rewrites their hints, so styles go through GTK), and its menus need GTK's main loop.
class DesktopHooks {
public:
    // Applies the style to one of the shell's own windows; false when the window is none of its own.
    using ApplyOwnWindowStyle = std::function<bool(Hwnd window, OwnWindowStyle style)>;
    // Shows the menu at the point, owned by the window, until it closes: the chosen item's id, or 0.
    using TrackPopupMenu =
        std::function<std::uint64_t(const std::vector<PopupMenuItem>& items, Point at, Hwnd owner)>;
    // The factor the shell draws the window with (1 for a window of another program).
    using ScaleFactor = std::function<double(Hwnd window)>;
    // The shell's own maximise of one of its windows (the bar's maximise button), which X11 cannot show as a
    // window state: whether the window lies maximised by it, and the end of it, which leaves the window
    // where it lies (false when the shell had not maximised the window).
    struct OwnWindowMaximize {
        std::function<bool(Hwnd window)> is_maximized;
        std::function<bool(Hwnd window)> end;
    };

    void set_apply_own_window_style(ApplyOwnWindowStyle hook) {
        std::lock_guard lock(mutex_);
        apply_own_window_style_ = std::move(hook);
    }
    void set_track_popup_menu(TrackPopupMenu hook) {
        std::lock_guard lock(mutex_);
        track_popup_menu_ = std::move(hook);
    }
    void set_scale_factor(ScaleFactor hook) {
        std::lock_guard lock(mutex_);
        scale_factor_ = std::move(hook);
    }
    void set_own_window_maximize(OwnWindowMaximize hook) {
        std::lock_guard lock(mutex_);
        own_window_maximize_ = std::move(hook);
    }
    ApplyOwnWindowStyle apply_own_window_style() const {
        std::lock_guard lock(mutex_);
        return apply_own_window_style_;
    }
    TrackPopupMenu track_popup_menu() const {
        std::lock_guard lock(mutex_);
        return track_popup_menu_;
    }
    ScaleFactor scale_factor() const {
        std::lock_guard lock(mutex_);
        return scale_factor_;
    }
    OwnWindowMaximize own_window_maximize() const {
        std::lock_guard lock(mutex_);
        return own_window_maximize_;
    }

private:
    mutable std::mutex mutex_;
    ApplyOwnWindowStyle apply_own_window_style_;
    TrackPopupMenu track_popup_menu_;
    ScaleFactor scale_factor_;
    OwnWindowMaximize own_window_maximize_;
};

}  // namespace nivolet::platform::linux_binding
