/*
 * Serves appbar messages on X11 by turning them into strut properties on the bar's own window.
 * `sh_app_bar_message` first requires that the handle names an existing window. Registration then
 * records the window and its edge in `bars_` under the mutex; query and set need that
 * registration, and removal forgets it and deletes both strut properties. A query shifts the
 * proposed strip off the work area edge of the monitor it overlaps most. A set runs that query,
 * then writes a partial and a whole-edge strut unless the band would take space from another
 * monitor.
 */
#include "platform/linux/x11_appbar.h"

#include <algorithm>
#include <vector>

#include "platform/linux/work_area.h"
#include "platform/linux/x11_client.h"
#include "platform/linux/x11_properties.h"
#include "platform/win32_constants.h"

namespace nivolet::platform::linux_binding {
namespace {

// Edge codes compared with `data.edge`; the top code comes from the included constants.
constexpr std::uint32_t kAbeLeft = 0;
constexpr std::uint32_t kAbeRight = 2;
constexpr std::uint32_t kAbeBottom = 3;

// The area is computed in 64 bits so a large product cannot overflow. It is 0 for disjoint or
// touching rectangles. Example: {0,0,1920,1080} and {1800,1000,2000,1100} give 120 × 80 = 9600.
std::int64_t overlap_area(const Rect& a, const Rect& b) {
    const std::int64_t width = std::min(a.right, b.right) - std::max(a.left, b.left);
    const std::int64_t height = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return width > 0 && height > 0 ? width * height : 0;
}

}  // namespace

X11AppBar::X11AppBar(std::shared_ptr<X11Session> session, std::shared_ptr<X11Monitors> monitors)
    : session_(std::move(session)), monitors_(std::move(monitors)) {}

bool X11AppBar::registered(xcb_window_t window) {
    std::lock_guard lock(mutex_);
    return bars_.contains(window);
}

std::uint64_t X11AppBar::sh_app_bar_message(std::uint32_t message, AppBarData& data) {
    const auto window = window_id(data.hwnd);
    ClientReader clients(*session_, session_->connection());
    // An out-of-range handle or a window that no longer exists gets 0 before `bars_` is touched.
    if (!window || !clients.exists(*window)) return 0;
    switch (message) {
        case kAbmNew: {
            std::lock_guard lock(mutex_);
            // A second registration of the same window returns 0 and keeps the edge first stored.
            return bars_.emplace(*window, data.edge).second ? 1 : 0;
        }
        case kAbmQueryPos:
            // `registered` takes the mutex only for the lookup; it is not held during the query or
            // the set.
            if (!registered(*window)) return 0;
            query_position(*window, data);
            return 1;
        case kAbmSetPos:
            if (!registered(*window)) return 0;
            return set_position(*window, data) ? 1 : 0;
        case kAbmRemove:
            return remove(*window) ? 1 : 0;
        default:
            return 0;
    }
}

// The monitor the strip lies on most.
const MonitorRecord* X11AppBar::home_of(const std::vector<MonitorRecord>& all, const Rect& strip) {
    // Starting at -1 lets even a strip that overlaps no monitor pick the first one. Ties keep the
    // earlier monitor, and null comes back only for an empty list.
    const MonitorRecord* home = nullptr;
    std::int64_t best = -1;
    for (const auto& record : all) {
        const auto shared = overlap_area(record.rect, strip);
        if (shared > best) {
            best = shared;
            home = &record;
        }
    }
    return home;
}

// Moves the strip off the reservations that other clients hold along the same edge.
void X11AppBar::query_position(xcb_window_t window, AppBarData& data) {
    const auto all = monitors_->monitors();
    const MonitorRecord* home = home_of(all, data.rc);
    if (home == nullptr) return;
    const Rect work = monitors_->work_area(*home, window);
    auto& rc = data.rc;
    std::int32_t shift_x = 0;
    std::int32_t shift_y = 0;
    // Only the bar's own edge is checked, and the whole rectangle is moved, so its size is kept.
    // Example: a top bar {0,0,1920,40} with work.top 30 gets shift_y 30 and becomes
    // {0,30,1920,70}. An unknown edge is not moved.
    switch (data.edge) {
        case kAbeTop:
            if (rc.top < work.top) shift_y = work.top - rc.top;
            break;
        case kAbeBottom:
            if (rc.bottom > work.bottom) shift_y = work.bottom - rc.bottom;
            break;
        case kAbeLeft:
            if (rc.left < work.left) shift_x = work.left - rc.left;
            break;
        case kAbeRight:
            if (rc.right > work.right) shift_x = work.right - rc.right;
            break;
        default:
            break;
    }
    rc = Rect{rc.left + shift_x, rc.top + shift_y, rc.right + shift_x, rc.bottom + shift_y};
}

bool X11AppBar::set_position(xcb_window_t window, AppBarData& data) {
    // The query rewrites `data.rc` first, so the caller sees the adjusted rectangle even if
    // writing the strut later fails.
    query_position(window, data);
    ClientReader clients(*session_, session_->connection());
    const auto screen = clients.screen_rect();
    if (!screen) return false;
    const auto& rc = data.rc;
    // Thicknesses count from the edge of the whole screen; the range keeps the strip to its monitor.
    Strut strut;
    switch (data.edge) {
        case kAbeTop:
            // Example: a top bar ending at y 70 on a screen whose top is 0 reserves 70, over x
            // from rc.left to rc.right - 1.
            strut.top = rc.bottom - screen->top;
            strut.top_start_x = rc.left;
            strut.top_end_x = rc.right - 1;
            break;
        case kAbeBottom:
            strut.bottom = screen->bottom - rc.top;
            strut.bottom_start_x = rc.left;
            strut.bottom_end_x = rc.right - 1;
            break;
        case kAbeLeft:
            strut.left = rc.right - screen->left;
            strut.left_start_y = rc.top;
            strut.left_end_y = rc.bottom - 1;
            break;
        case kAbeRight:
            strut.right = screen->right - rc.left;
            strut.right_start_y = rc.top;
            strut.right_end_y = rc.bottom - 1;
            break;
        default:
            return false;
    }
    auto* connection = clients.connection();
    const auto all = monitors_->monitors();
    std::vector<Rect> monitor_rects;
    for (const auto& record : all) monitor_rects.push_back(record.rect);
    const MonitorRecord* home = home_of(all, rc);
    // With no monitors there is no home, the reach test is skipped, and the strut is written.
    if (home != nullptr && strut_reaches_other_monitors(strut, *screen, home->rect, monitor_rects)) {
        // The bar keeps its registration and gives up any strip it held elsewhere; this one stays free.
        delete_property(connection, window, clients.atoms().net_wm_strut_partial);
        delete_property(connection, window, clients.atoms().net_wm_strut);
        return true;
    }
    // The twelve partial items go into `_NET_WM_STRUT_PARTIAL` and their first four into
    // `_NET_WM_STRUT`. The && means the whole-edge write is skipped if the partial one fails.
    const auto partial = strut_items(strut);
    const std::vector<std::uint32_t> items(partial.begin(), partial.end());
    const std::vector<std::uint32_t> whole_edges(partial.begin(), partial.begin() + kStrutItems);
    return set_items32(connection, window, clients.atoms().net_wm_strut_partial, XCB_ATOM_CARDINAL, items) &&
           set_items32(connection, window, clients.atoms().net_wm_strut, XCB_ATOM_CARDINAL, whole_edges);
}

bool X11AppBar::remove(xcb_window_t window) {
    {
        std::lock_guard lock(mutex_);
        bars_.erase(window);
    }
    ClientReader clients(*session_, session_->connection());
    auto* connection = clients.connection();
    const bool partial = delete_property(connection, window, clients.atoms().net_wm_strut_partial);
    const bool whole = delete_property(connection, window, clients.atoms().net_wm_strut);
    return partial && whole;
}

}  // namespace nivolet::platform::linux_binding
