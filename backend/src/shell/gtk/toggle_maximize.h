#pragma once

#include <gtk/gtk.h>

namespace nivolet::shell::gtk {

// The maximise button's toggle: a restored window takes its monitor's work area; a window that it
// maximised, and that has only been folded back to a lower height since, gets its size and place from
// before back. A bar folds itself back to its height after every resize, which on X11 takes a window out of
// the window manager's maximised state, so that state cannot tell the two apart as it does on Windows.
void toggle_maximized(GtkWindow* window);

}  // namespace nivolet::shell::gtk
