#pragma once

#include <gtk/gtk.h>

namespace nivolet::shell::gtk {

// The maximise button's toggle: a restored window takes its monitor's work area; a window that it
// maximised, and that has only been folded back to a lower height since, gets its size and place from
// before back. A bar folds itself back to its height after every resize, which on X11 takes a window out of
// the window manager's maximised state, so that state cannot tell the two apart as it does on Windows.
void toggle_maximized(GtkWindow* window);

// Whether the toggle maximised the window and it lies where the maximise left it, folded or not: what a
// maximised window is to Windows.
bool maximized_by_toggle(GtkWindow* window);

// Forgets the toggle's maximise of the window, which stays where it lies, so that the next toggle maximises
// it again: what a restore before placing a window anew (docking) does on Windows. False when the window
// was not maximised by the toggle.
bool end_toggle_maximize(GtkWindow* window);

}  // namespace nivolet::shell::gtk
