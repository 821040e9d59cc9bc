#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/linux/desktop_hooks.h"

// The desktop binding's hooks done with GTK, for the Linux program whose windows are GTK's. Everything
// here runs on the GTK main thread (the thread that installs the hooks); from any other thread the style
// and menu calls refuse.
namespace nivolet::platform::linux_binding::gtk {

// The shell's own maximise of its windows, as the shell keeps it (see DesktopHooks::OwnWindowMaximize).
struct GtkWindowMaximize {
    std::function<bool(GtkWindow* window)> is_maximized;
    std::function<bool(GtkWindow* window)> end;
};

// Call once, on the GTK main thread, after GTK has been started.
void install_gtk_desktop_hooks(DesktopHooks& hooks, GtkWindowMaximize maximize = {});

// Focus hints and taskbar hints through GTK, which rewrites WM_HINTS itself.
bool apply_own_window_style(Hwnd window, OwnWindowStyle style);
// A GTK popup menu at the point, run in a main loop of its own until it closes: the chosen item's id or 0.
std::uint64_t track_popup_menu(const std::vector<PopupMenuItem>& items, Point at, Hwnd owner);
// A menu text with Windows mnemonics ("&File", "&&") in GTK's form ("_File", "&"); underscores kept.
std::string gtk_mnemonic_text(std::string_view windows_text);

}  // namespace nivolet::platform::linux_binding::gtk
