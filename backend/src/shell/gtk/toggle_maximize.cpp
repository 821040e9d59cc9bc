#include "shell/gtk/toggle_maximize.h"

#include <algorithm>

namespace nivolet::shell::gtk {
namespace {

// What the toggle keeps on a window it maximised, for the toggle that restores it.
constexpr char kMaximizedByToggle[] = "nivolet-maximized-by-toggle";

struct MaximizedByToggle {
    GdkRectangle before;     // the window's frame before the maximise
    GdkRectangle maximized;  // the work area it took
};

void forget_maximize(GtkWindow* window) { g_object_set_data(G_OBJECT(window), kMaximizedByToggle, nullptr); }

void remember_maximize(GtkWindow* window, const MaximizedByToggle& maximize) {
    g_object_set_data_full(G_OBJECT(window), kMaximizedByToggle, new MaximizedByToggle(maximize),
                           [](gpointer data) { delete static_cast<MaximizedByToggle*>(data); });
}

// Left, top and width as the maximise left them; only the height may have been folded.
bool only_folded_since(const MaximizedByToggle& maximize, const GdkRectangle& frame) {
    const GdkRectangle& area = maximize.maximized;
    return frame.x == area.x && frame.y == area.y && frame.width == area.width && frame.height <= area.height;
}

// Moves and sizes the window so that its frame, the window manager's decorations included, is `frame`.
void place_frame(GtkWindow* window, GdkWindow* native, const GdkRectangle& frame) {
    GdkRectangle now{};
    gdk_window_get_frame_extents(native, &now);
    int width = 0;
    int height = 0;
    gtk_window_get_size(window, &width, &height);
    gtk_window_move(window, frame.x, frame.y);
    gtk_window_resize(window, std::max(1, frame.width - (now.width - width)),
                      std::max(1, frame.height - (now.height - height)));
}

}  // namespace

void toggle_maximized(GtkWindow* window) {
    if (gtk_window_is_maximized(window)) {
        forget_maximize(window);
        gtk_window_unmaximize(window);
        return;
    }
    GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(window));
    GdkMonitor* monitor =
        native ? gdk_display_get_monitor_at_window(gdk_window_get_display(native), native) : nullptr;
    if (monitor == nullptr) {
        // Not on screen yet: the window manager maximises it when it is.
        gtk_window_maximize(window);
        return;
    }
    GdkRectangle frame{};
    gdk_window_get_frame_extents(native, &frame);
    const auto* maximize =
        static_cast<const MaximizedByToggle*>(g_object_get_data(G_OBJECT(window), kMaximizedByToggle));
    if (maximize != nullptr && only_folded_since(*maximize, frame)) {
        const GdkRectangle before = maximize->before;
        forget_maximize(window);
        place_frame(window, native, before);
        return;
    }
    GdkRectangle work{};
    gdk_monitor_get_workarea(monitor, &work);
    remember_maximize(window, {frame, work});
    place_frame(window, native, work);
}

}  // namespace nivolet::shell::gtk
