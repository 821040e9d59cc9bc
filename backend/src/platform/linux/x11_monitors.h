#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/desktop.h"
#include "platform/linux/x11_client.h"
#include "platform/linux/x11_session.h"

namespace nivolet::platform::linux_binding {

struct MonitorRecord {
    Hmonitor handle = 0;  // the monitor's name atom, stable while the server runs
    Rect rect;
    bool primary = false;
};

// Monitors as XRandR reports them (the whole screen as one without it). Each monitor's work area is
// computed here from the struts of every client, so that a strut set or cleared a moment ago counts at
// once; the window manager's own figure follows later.
class X11Monitors final : public MonitorApi {
public:
    explicit X11Monitors(std::shared_ptr<X11Session> session);

    Hmonitor monitor_from_window(Hwnd hwnd, std::uint32_t flags) override;
    Hmonitor monitor_from_point(Point point, std::uint32_t flags) override;
    OsResult<MonitorInfo> get_monitor_info(Hmonitor monitor) override;

    std::vector<MonitorRecord> monitors();
    std::optional<MonitorRecord> monitor(Hmonitor handle);
    // The work area as the struts of every client but `excluded` leave it.
    Rect work_area(const MonitorRecord& monitor, std::optional<xcb_window_t> excluded);

private:
    Hmonitor choose(const std::vector<MonitorRecord>& monitors, const std::optional<Rect>& area,
                    std::uint32_t flags);

    std::shared_ptr<X11Session> session_;
};

}  // namespace nivolet::platform::linux_binding
