#pragma once

#include <gtk/gtk.h>

#include "shell/shell.h"
#include "shell/tray.h"

namespace nivolet::shell::gtk {

// The tray icon as an XEmbed status icon: unlike the StatusNotifier tray it reports the release of the
// left button, which the icon handler acts on.
class StatusTrayIcon {
public:
    StatusTrayIcon(Shell& app, TrayIconOptions options);
    ~StatusTrayIcon();
    StatusTrayIcon(const StatusTrayIcon&) = delete;
    StatusTrayIcon& operator=(const StatusTrayIcon&) = delete;

private:
    static void name_icon_window(GtkStatusIcon* icon, GParamSpec* property, gpointer self);
    static gboolean on_button(GtkStatusIcon* icon, GdkEventButton* event, gpointer self);
    static void on_item(GtkMenuItem* item, gpointer self);
    void popup_menu(GdkEventButton* event);

    Shell& app_;
    TrayIconOptions options_;
    GtkStatusIcon* icon_ = nullptr;
    GtkWidget* menu_ = nullptr;
};

}  // namespace nivolet::shell::gtk
