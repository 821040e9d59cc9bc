/*
 * Provides the GTK side of DesktopHooks: styling the shell's own windows, showing popup menus in a
 * nested main loop, answering maximise questions and giving a fixed scale factor.
 * install_gtk_desktop_hooks must run on the GTK main thread, because it records that thread. Every
 * hook that touches GTK answers false or 0 when called from any other thread. Windows are found by
 * matching an X11 window id against GTK's toplevels.
 */
#include "platform/linux/gtk/gtk_desktop_hooks.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <thread>

namespace nivolet::platform::linux_binding::gtk {
namespace {

// Holds a default id until install_gtk_desktop_hooks runs, and a default id equals no running
// thread's id.
std::thread::id gtk_thread;

bool on_gtk_thread() { return std::this_thread::get_id() == gtk_thread; }

GtkWindow* own_window(Hwnd hwnd) {
    GtkWindow* found = nullptr;
    // Windows not yet realised have no GDK window and are skipped; freeing the list leaves the
    // windows themselves alone.
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item != nullptr; item = item->next) {
        auto* window = GTK_WINDOW(item->data);
        GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(window));
        if (native != nullptr && GDK_IS_X11_WINDOW(native) &&
            static_cast<Hwnd>(gdk_x11_window_get_xid(native)) == hwnd) {
            found = window;
            break;
        }
    }
    g_list_free(windows);
    return found;
}

// Shared with one menu's signal handlers; `chosen` stays 0 when the menu closes without an
// activation.
struct MenuRun {
    GMainLoop* loop = nullptr;
    std::uint64_t chosen = 0;
};

void on_item_activated(GtkMenuItem* item, gpointer data) {
    auto* run = static_cast<MenuRun*>(data);
    // The id travels as the item's object data, stored as a pointer-sized number.
    run->chosen =
        static_cast<std::uint64_t>(GPOINTER_TO_SIZE(g_object_get_data(G_OBJECT(item), "nivolet-id")));
}

// Ending the nested loop lets track_popup_menu go on and return.
void on_menu_closed(GtkMenuShell*, gpointer data) { g_main_loop_quit(static_cast<MenuRun*>(data)->loop); }

// The press the menu answers reached the page, not GTK; without an event GTK has neither the pointer nor the
// time to grab with, so one is made for the menu, as that press would have come on the root window.
GdkEvent* trigger_event(GdkWindow* root, Point at) {
    // The current event, when there is one, comes as a copy, so on either path track_popup_menu
    // gets an event that it frees.
    if (GdkEvent* current = gtk_get_current_event()) return current;
    GdkEvent* event = gdk_event_new(GDK_BUTTON_PRESS);
    // The event holds its own reference to the root window, which freeing the event drops.
    event->button.window = GDK_WINDOW(g_object_ref(root));
    event->button.send_event = TRUE;
    event->button.time = GDK_CURRENT_TIME;
    event->button.x = event->button.x_root = at.x;
    event->button.y = event->button.y_root = at.y;
    event->button.button = GDK_BUTTON_SECONDARY;
    gdk_event_set_device(event,
                         gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(root))));
    return event;
}

// A question about one of the shell's own windows, asked on the GTK main thread; false for any other window
// and from any other thread.
std::function<bool(Hwnd)> about_own_window(std::function<bool(GtkWindow*)> question) {
    // An unset question stays unset, so the hook reads as not registered.
    if (!question) return {};
    return [question = std::move(question)](Hwnd hwnd) {
        if (!on_gtk_thread()) return false;
        GtkWindow* window = own_window(hwnd);
        return window != nullptr && question(window);
    };
}

// Falls back to the first monitor when none is primary, and to 1 when there is no display or no
// monitor.
int primary_scale_factor() {
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr) return 1;
    GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
    if (monitor == nullptr) monitor = gdk_display_get_monitor(display, 0);
    return monitor != nullptr ? gdk_monitor_get_scale_factor(monitor) : 1;
}

}  // namespace

// Converts Windows menu text to GTK mnemonics: "&" before a character marks it, "&&" is a literal
// "&", a trailing lone "&" is dropped, and each "_" is doubled to stay literal. For "Save &&
// E&xit_all" the result is "Save & E_xit__all".
std::string gtk_mnemonic_text(std::string_view windows_text) {
    std::string text;
    for (std::size_t i = 0; i < windows_text.size(); ++i) {
        const char c = windows_text[i];
        if (c == '_') {
            text += "__";
        } else if (c == '&') {
            if (i + 1 < windows_text.size() && windows_text[i + 1] == '&') {
                text += '&';
                ++i;
            } else if (i + 1 < windows_text.size()) {
                text += '_';
            }
        } else {
            text += c;
        }
    }
    return text;
}

bool apply_own_window_style(Hwnd hwnd, OwnWindowStyle style) {
    if (!on_gtk_thread()) return false;
    GtkWindow* window = own_window(hwnd);
    if (window == nullptr) return false;
    // Refusing focus both on a click and on showing covers the two halves of no_activate.
    gtk_window_set_accept_focus(window, style.no_activate ? FALSE : TRUE);
    gtk_window_set_focus_on_map(window, style.no_activate ? FALSE : TRUE);
    gtk_window_set_skip_taskbar_hint(window, style.tool_window ? TRUE : FALSE);
    gtk_window_set_skip_pager_hint(window, style.tool_window ? TRUE : FALSE);
    // Flushes so that the new hints reach the X server without waiting for the main loop.
    gdk_display_flush(gdk_display_get_default());
    return true;
}

std::uint64_t track_popup_menu(const std::vector<PopupMenuItem>& items, Point at, Hwnd owner) {
    if (!on_gtk_thread()) return 0;
    GtkWidget* menu = gtk_menu_new();
    // Sinks the floating reference so the menu stays owned here until the unref after destroy at
    // the end.
    g_object_ref_sink(menu);
    MenuRun run;
    for (const auto& item : items) {
        GtkWidget* entry = item.separator
                               ? gtk_separator_menu_item_new()
                               : gtk_menu_item_new_with_mnemonic(gtk_mnemonic_text(item.text).c_str());
        if (!item.separator) {
            g_object_set_data(G_OBJECT(entry), "nivolet-id", GSIZE_TO_POINTER(static_cast<gsize>(item.id)));
            // Handlers get the address of `run`, which stays valid because the menu is destroyed
            // before this function returns.
            g_signal_connect(entry, "activate", G_CALLBACK(on_item_activated), &run);
        }
        gtk_menu_shell_append(GTK_MENU_SHELL(menu), entry);
    }
    gtk_widget_show_all(menu);
    GtkWindow* owner_window = own_window(owner);
    // An owner that is none of the shell's windows leaves the menu on GTK's default screen.
    if (owner_window != nullptr) gtk_menu_set_screen(GTK_MENU(menu), gtk_window_get_screen(owner_window));
    // The menu's top-left corner at the point; an activated item closes it before it reports itself.
    run.loop = g_main_loop_new(nullptr, FALSE);
    g_signal_connect(menu, "deactivate", G_CALLBACK(on_menu_closed), &run);
    GdkRectangle point{at.x, at.y, 1, 1};
    GdkWindow* root = gdk_get_default_root_window();
    GdkEvent* trigger = trigger_event(root, at);
    gtk_menu_popup_at_rect(GTK_MENU(menu), root, &point, GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST,
                           trigger);
    gdk_event_free(trigger);
    // A popup that failed to show may never send deactivate, so the loop runs only for a visible
    // menu.
    if (gtk_widget_get_visible(menu)) g_main_loop_run(run.loop);
    g_main_loop_unref(run.loop);
    gtk_widget_destroy(menu);
    g_object_unref(menu);
    return run.chosen;
}

void install_gtk_desktop_hooks(DesktopHooks& hooks, GtkWindowMaximize maximize) {
    // Records the calling thread as the GTK thread that every hook checks against.
    gtk_thread = std::this_thread::get_id();
    hooks.set_apply_own_window_style(apply_own_window_style);
    hooks.set_track_popup_menu(track_popup_menu);
    hooks.set_own_window_maximize(
        {about_own_window(std::move(maximize.is_maximized)), about_own_window(std::move(maximize.end))});
    // GDK on X11 draws every window with one factor, fixed at start.
    const double scale = primary_scale_factor();
    hooks.set_scale_factor([scale](Hwnd) { return scale; });
}

}  // namespace nivolet::platform::linux_binding::gtk
