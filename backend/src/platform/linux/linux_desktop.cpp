/*
 * Opens the X11 session, then builds every desktop part over that one session.
 */
#include "platform/linux/linux_desktop.h"

namespace nivolet::platform::linux_binding {

std::expected<std::unique_ptr<LinuxDesktop>, std::string> LinuxDesktop::open(
    const std::string& display_name) {
    auto session = X11Session::open(display_name);
    if (!session) return std::unexpected(session.error());
    // The constructor is private, so make_unique cannot reach it; new is used here instead.
    return std::unique_ptr<LinuxDesktop>(new LinuxDesktop(std::move(*session)));
}

// Members are built in declaration order, which this list follows: windows_ needs session_ and
// hooks_, appbar_ needs monitors_, and subclass_ needs *windows_. The one DesktopHooks is shared
// by windows_ and menus_.
LinuxDesktop::LinuxDesktop(std::shared_ptr<X11Session> session)
    : session_(std::move(session)),
      hooks_(std::make_shared<DesktopHooks>()),
      windows_(std::make_unique<X11Windows>(session_, hooks_)),
      monitors_(std::make_shared<X11Monitors>(session_)),
      appbar_(std::make_unique<X11AppBar>(session_, monitors_)),
      icons_(std::make_unique<X11Icons>(session_)),
      menus_(std::make_unique<LinuxMenus>(hooks_)),
      subclass_(std::make_unique<LinuxSubclass>(*windows_)),
      processes_(std::make_unique<LinuxProcesses>()) {}

}  // namespace nivolet::platform::linux_binding
