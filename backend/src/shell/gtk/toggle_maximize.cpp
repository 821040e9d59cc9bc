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

// Moves and sizes the window so that its frame, the window manager's decorations included, is `frame`. The
// request goes to the window itself: GTK's own (gtk_window_move, gtk_window_resize) sends nothing when it
// equals the one GTK sent before, as GTK does not count the moves and sizes made from outside it since, so a
// maximise after a maximise, a fold and a docking where no strip can be reserved would go nowhere.
void place_frame(GdkWindow* native, const GdkRectangle& frame) {
    GdkRectangle now{};
    gdk_window_get_frame_extents(native, &now);
    const int width = gdk_window_get_width(native);
    const int height = gdk_window_get_height(native);
    gdk_window_move_resize(native, frame.x, frame.y, std::max(1, frame.width - (now.width - width)),
                           std::max(1, frame.height - (now.height - height)));
}

// The toggle's maximise of the window while the window lies where that maximise left it, or none.
const MaximizedByToggle* current_maximize(GtkWindow* window) {
    GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(window));
    const auto* maximize =
        static_cast<const MaximizedByToggle*>(g_object_get_data(G_OBJECT(window), kMaximizedByToggle));
    if (native == nullptr || maximize == nullptr) return nullptr;
    GdkRectangle frame{};
    gdk_window_get_frame_extents(native, &frame);
    return only_folded_since(*maximize, frame) ? maximize : nullptr;
}

}  // namespace

bool maximized_by_toggle(GtkWindow* window) { return current_maximize(window) != nullptr; }

bool end_toggle_maximize(GtkWindow* window) {
    if (current_maximize(window) == nullptr) return false;
    forget_maximize(window);
    return true;
}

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
    if (const auto* maximize = current_maximize(window)) {
        const GdkRectangle before = maximize->before;
        forget_maximize(window);
        place_frame(native, before);
        return;
    }
    GdkRectangle frame{};
    gdk_window_get_frame_extents(native, &frame);
    GdkRectangle work{};
    gdk_monitor_get_workarea(monitor, &work);
    remember_maximize(window, {frame, work});
    place_frame(native, work);
}

}  // namespace nivolet::shell::gtk
