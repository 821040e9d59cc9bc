/*
 * Builds a GTK status icon and its popup menu from TrayIconOptions and forwards user input to the
 * option callbacks. Button events are mapped to TrayIconEvent and passed to on_icon. A release of
 * the right button, or of the left one when menu_on_left_click is set, then pops up the menu. Each
 * menu item carries its id as object data, which on_item hands to on_menu. The icon window's X11
 * class is set to the options' id at construction and again whenever the embedding changes.
 * Signals are connected with this object as data, and the destructor disconnects them before
 * freeing the icon and menu.
 */
#include "shell/gtk/status_tray_icon.h"

#include <X11/Xutil.h>
#include <gdk/gdkx.h>

namespace nivolet::shell::gtk {

namespace {

constexpr guint kLeftButton = 1;
constexpr guint kMiddleButton = 2;
constexpr guint kRightButton = 3;
constexpr const char* kItemIdKey = "nivolet-item-id";
constexpr int kBitsPerSample = 8;
constexpr int kBytesPerPixel = 4;

// Only buttons 1 to 3 with a press, release or double press are mapped. Any other button number or
// event type, a triple press for one, yields none, and on_button then leaves the event to GTK.
std::optional<TrayIconEvent> tray_event_of(const GdkEventButton* event) {
    TrayIconEvent out;
    switch (event->button) {
        case kLeftButton:
            out.button = MouseButton::left;
            break;
        case kMiddleButton:
            out.button = MouseButton::middle;
            break;
        case kRightButton:
            out.button = MouseButton::right;
            break;
        default:
            return std::nullopt;
    }
    switch (event->type) {
        case GDK_BUTTON_PRESS:
            out.kind = TrayIconEvent::Kind::click;
            out.state = ButtonState::down;
            break;
        case GDK_BUTTON_RELEASE:
            out.kind = TrayIconEvent::Kind::click;
            out.state = ButtonState::up;
            break;
        case GDK_2BUTTON_PRESS:
            out.kind = TrayIconEvent::Kind::double_click;
            out.state = ButtonState::down;
            break;
        default:
            return std::nullopt;
    }
    return out;
}

// The pixels are read as 8-bit RGBA with alpha and rows of width times 4 bytes, so a 16x16 icon
// needs 1024 bytes in rows of 64. g_bytes_new copies the data, and the unref drops only this
// function's reference.
GdkPixbuf* pixbuf_of(const RgbaIcon& icon) {
    auto* pixels = g_bytes_new(icon.rgba.data(), icon.rgba.size());
    auto* pixbuf = gdk_pixbuf_new_from_bytes(pixels, GDK_COLORSPACE_RGB, TRUE, kBitsPerSample,
                                             static_cast<int>(icon.width), static_cast<int>(icon.height),
                                             static_cast<int>(icon.width) * kBytesPerPixel);
    g_bytes_unref(pixels);
    return pixbuf;
}

}  // namespace

G_GNUC_BEGIN_IGNORE_DEPRECATIONS

// The icon's window carries the tray id as its class, by which tray hosts and tools know it. The status
// icon's own naming takes the window it has just put into the tray out and back in, which leaves GDK's frame
// clock thawing once too often (a Gdk-CRITICAL at start); the class goes straight onto the window instead,
// again whenever the icon is docked anew.
void StatusTrayIcon::name_icon_window(GtkStatusIcon* icon, GParamSpec*, gpointer self) {
    auto* display = gdk_display_get_default();
    const auto window = gtk_status_icon_get_x11_window_id(icon);
    // A zero window id means the icon is not docked yet; the notify::embedded handler names it
    // once it is.
    if (window == 0 || !GDK_IS_X11_DISPLAY(display)) return;
    auto& name = static_cast<StatusTrayIcon*>(self)->options_.id;
    // Both the resource name and the class are the id; XClassHint takes non-const char pointers,
    // hence data() on the stored string.
    XClassHint hint{name.data(), name.data()};
    XSetClassHint(GDK_DISPLAY_XDISPLAY(display), window, &hint);
}

G_GNUC_END_IGNORE_DEPRECATIONS

// GtkStatusIcon is deprecated in GTK 3 but is the XEmbed tray icon that reports every button event.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS

StatusTrayIcon::StatusTrayIcon(Shell& app, TrayIconOptions options)
    : app_(app), options_(std::move(options)) {
    // Sinking the floating reference gives this object ownership of the menu, which the destructor
    // ends with a destroy and an unref.
    menu_ = gtk_menu_new();
    g_object_ref_sink(menu_);
    for (const auto& item : options_.menu) {
        GtkWidget* entry = gtk_menu_item_new_with_label(item.text.c_str());
        // Each entry keeps its own copy of the id, freed with the entry.
        g_object_set_data_full(G_OBJECT(entry), kItemIdKey, g_strdup(item.id.c_str()), g_free);
        g_signal_connect(entry, "activate", G_CALLBACK(on_item), this);
        gtk_menu_shell_append(GTK_MENU_SHELL(menu_), entry);
    }
    gtk_widget_show_all(menu_);

    // An icon without pixels leaves the status icon empty.
    if (options_.icon && !options_.icon->rgba.empty()) {
        GdkPixbuf* pixbuf = pixbuf_of(*options_.icon);
        icon_ = gtk_status_icon_new_from_pixbuf(pixbuf);
        g_object_unref(pixbuf);
    } else {
        icon_ = gtk_status_icon_new();
    }
    // Called once by hand in case the icon is already docked; the notify handler covers later
    // docking.
    name_icon_window(icon_, nullptr, this);
    g_signal_connect(icon_, "notify::embedded", G_CALLBACK(name_icon_window), this);
    gtk_status_icon_set_title(icon_, options_.tooltip.c_str());
    gtk_status_icon_set_tooltip_text(icon_, options_.tooltip.c_str());
    g_signal_connect(icon_, "button-press-event", G_CALLBACK(on_button), this);
    g_signal_connect(icon_, "button-release-event", G_CALLBACK(on_button), this);
    gtk_status_icon_set_visible(icon_, TRUE);
}

StatusTrayIcon::~StatusTrayIcon() {
    // Disconnecting first keeps any callback from reaching this object while the icon is hidden
    // and freed.
    g_signal_handlers_disconnect_by_data(icon_, this);
    gtk_status_icon_set_visible(icon_, FALSE);
    g_object_unref(icon_);
    gtk_widget_destroy(menu_);
    g_object_unref(menu_);
}

G_GNUC_END_IGNORE_DEPRECATIONS

gboolean StatusTrayIcon::on_button(GtkStatusIcon*, GdkEventButton* event, gpointer self) {
    auto* tray = static_cast<StatusTrayIcon*>(self);
    const auto tray_event = tray_event_of(event);
    // Unmapped events return FALSE so that GTK goes on handling them; mapped ones return TRUE
    // below and stop there.
    if (!tray_event) return FALSE;
    if (tray->options_.on_icon) tray->options_.on_icon(tray->app_, *tray_event);
    const bool released =
        tray_event->kind == TrayIconEvent::Kind::click && tray_event->state == ButtonState::up;
    if (released && (tray_event->button == MouseButton::right ||
                     (tray_event->button == MouseButton::left && tray->options_.menu_on_left_click))) {
        tray->popup_menu(event);
    }
    return TRUE;
}

void StatusTrayIcon::on_item(GtkMenuItem* item, gpointer self) {
    auto* tray = static_cast<StatusTrayIcon*>(self);
    const auto* id = static_cast<const char*>(g_object_get_data(G_OBJECT(item), kItemIdKey));
    // An item without the id data, or options without on_menu, does nothing.
    if (id && tray->options_.on_menu) tray->options_.on_menu(tray->app_, id);
}

void StatusTrayIcon::popup_menu(GdkEventButton* event) {
    // With no options menu the GTK menu has no entries, so nothing is shown.
    if (options_.menu.empty()) return;
    gtk_menu_popup_at_pointer(GTK_MENU(menu_), reinterpret_cast<GdkEvent*>(event));
}

}  // namespace nivolet::shell::gtk
