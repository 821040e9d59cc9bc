#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/desktop.h"
#include "platform/linux/x11_monitors.h"
#include "platform/linux/x11_session.h"

namespace nivolet::platform::linux_binding {

// Appbar reservations as struts: a registered bar that sets its position reserves its strip through
// _NET_WM_STRUT_PARTIAL on its own window, and removal clears it. A strip along an edge with another monitor
// beyond it is reserved nowhere, as struts cannot keep to one side of such an edge.
class X11AppBar final : public AppBarApi {
public:
    X11AppBar(std::shared_ptr<X11Session> session, std::shared_ptr<X11Monitors> monitors);

    std::uint64_t sh_app_bar_message(std::uint32_t message, AppBarData& data) override;

private:
    static const MonitorRecord* home_of(const std::vector<MonitorRecord>& all, const Rect& strip);
    bool registered(xcb_window_t window);
    void query_position(xcb_window_t window, AppBarData& data);
    bool set_position(xcb_window_t window, AppBarData& data);
    bool remove(xcb_window_t window);

    std::shared_ptr<X11Session> session_;
    std::shared_ptr<X11Monitors> monitors_;
    std::mutex mutex_;
    std::map<xcb_window_t, std::uint32_t> bars_;  // registered bar → its edge
};

}  // namespace nivolet::platform::linux_binding
