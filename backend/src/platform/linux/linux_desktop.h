/*
 * Owns one X11 session and every desktop part built over it, and hands the parts out by reference;
 * they live exactly as long as the LinuxDesktop. Parts that other parts also hold (session, hooks,
 * monitors) are shared pointers, while the rest are owned alone.
 */
#pragma once

#include <expected>
#include <memory>
#include <string>

#include "platform/linux/desktop_hooks.h"
#include "platform/linux/linux_menus.h"
#include "platform/linux/linux_processes.h"
#include "platform/linux/linux_subclass.h"
#include "platform/linux/x11_appbar.h"
#include "platform/linux/x11_icons.h"
#include "platform/linux/x11_monitors.h"
#include "platform/linux/x11_session.h"
#include "platform/linux/x11_windows.h"

namespace nivolet::platform::linux_binding {

// The whole desktop facade over one X server, for the composition root to hand out.
class LinuxDesktop {
public:
    // Connects to `display_name` (DISPLAY when empty).
    static std::expected<std::unique_ptr<LinuxDesktop>, std::string> open(
        const std::string& display_name = {});

    DesktopHooks& hooks() { return *hooks_; }
    X11Windows& windows() { return *windows_; }
    // The same X11Windows object also serves as the DwmApi.
    DwmApi& dwm() { return *windows_; }
    X11Monitors& monitors() { return *monitors_; }
    X11AppBar& appbar() { return *appbar_; }
    X11Icons& icons() { return *icons_; }
    LinuxMenus& menus() { return *menus_; }
    LinuxSubclass& subclass() { return *subclass_; }
    LinuxProcesses& processes() { return *processes_; }

private:
    // Only open() builds one, so every LinuxDesktop has a connected session.
    explicit LinuxDesktop(std::shared_ptr<X11Session> session);

    // Declaration order is the construction order the constructor relies on; reordering these
    // fields would build a part before the parts it takes.
    std::shared_ptr<X11Session> session_;
    std::shared_ptr<DesktopHooks> hooks_;
    std::unique_ptr<X11Windows> windows_;
    std::shared_ptr<X11Monitors> monitors_;
    std::unique_ptr<X11AppBar> appbar_;
    std::unique_ptr<X11Icons> icons_;
    std::unique_ptr<LinuxMenus> menus_;
    std::unique_ptr<LinuxSubclass> subclass_;
    std::unique_ptr<LinuxProcesses> processes_;
};

}  // namespace nivolet::platform::linux_binding
