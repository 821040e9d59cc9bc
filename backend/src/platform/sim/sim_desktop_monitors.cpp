/*
 * Simulates the desktop's monitors for tests. It keeps the monitors in the order they were added,
 * and the first one counts as primary. Window and point lookups pick the monitor with the largest
 * overlap, or else the nearest or the first one, depending on the flags. A work area is computed
 * on each request: the monitor's scripted work area, narrowed by every registered appbar whose
 * strip has been set on that monitor. Public methods take `mutex_`, while the private helpers
 * expect it to be held already and return pointers into `monitors_` that are valid only while the
 * lock is held.
 */
#include <algorithm>
#include <limits>

#include "platform/sim/sim_desktop.h"
#include "platform/win32_constants.h"

// Monitors, their work areas and the appbar registry that shrinks them.
namespace nivolet::platform::sim {
namespace {

// Area of the intersection, or 0 when the rectangles only touch or are apart; {0,0,10,10} and
// {5,5,20,20} give 5 × 5 = 25.
std::int64_t overlap_area(const Rect& a, const Rect& b) {
    const std::int64_t width = std::min(a.right, b.right) - std::max(a.left, b.left);
    const std::int64_t height = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return width > 0 && height > 0 ? width * height : 0;
}

// The squared gap between two rectangles, 0 when they touch or overlap.
std::int64_t gap(const Rect& a, const Rect& b) {
    // A negative difference means that axis overlaps, so the max with 0 drops it; {0,0,10,10} to
    // {13,14,20,20} gives dx 3, dy 4, so 25. Squaring keeps the order of distances without a
    // square root.
    const std::int64_t dx = std::max<std::int64_t>({0, b.left - a.right, a.left - b.right});
    const std::int64_t dy = std::max<std::int64_t>({0, b.top - a.bottom, a.top - b.bottom});
    return dx * dx + dy * dy;
}

// Pushes `rc` off a strip that another appbar already holds on the same edge.
void keep_clear_of(Rect& rc, const Rect& held, std::uint32_t edge) {
    std::int32_t shift_x = 0;
    std::int32_t shift_y = 0;
    if (edge == kAbeTop && rc.top < held.bottom) shift_y = held.bottom - rc.top;
    if (edge == kAbeBottom && rc.bottom > held.top) shift_y = held.top - rc.bottom;
    if (edge == kAbeLeft && rc.left < held.right) shift_x = held.right - rc.left;
    if (edge == kAbeRight && rc.right > held.left) shift_x = held.left - rc.right;
    rc = {rc.left + shift_x, rc.top + shift_y, rc.right + shift_x, rc.bottom + shift_y};
}

}  // namespace

Hmonitor SimDesktop::add_monitor(SimMonitor monitor) {
    const std::lock_guard lock(mutex_);
    // Handles advance by 0x10 per monitor, so each monitor gets a distinct one.
    const Hmonitor handle = next_handle_;
    next_handle_ += 0x10;
    monitors_.push_back({handle, monitor});
    return handle;
}

Rect SimDesktop::work_area(Hmonitor monitor) const {
    const std::lock_guard lock(mutex_);
    const auto* found = monitor_by_handle(monitor);
    // An unknown handle yields an empty rectangle, not an error.
    return found == nullptr ? Rect{} : current_work_area(*found);
}

std::vector<AppBarCall> SimDesktop::app_bar_calls() const {
    const std::lock_guard lock(mutex_);
    return app_bar_calls_;
}

std::vector<Hwnd> SimDesktop::registered_app_bars() const {
    const std::lock_guard lock(mutex_);
    std::vector<Hwnd> bars;
    // Includes bars that were registered but have not set a position yet.
    for (const auto& [hwnd, bar] : app_bars_) bars.push_back(hwnd);
    return bars;
}

// Strict comparisons make ties go to the monitor added first, and zero overlap never counts as a
// match. The nearest pass runs only when nothing overlaps and `nearest` is set, so without
// monitors the result is null.
const SimDesktop::MonitorState* SimDesktop::monitor_of_rect(const Rect& rect, bool nearest) const {
    const MonitorState* best = nullptr;
    std::int64_t best_area = 0;
    for (const auto& monitor : monitors_) {
        const auto area = overlap_area(rect, monitor.spec.monitor);
        if (area > best_area) {
            best = &monitor;
            best_area = area;
        }
    }
    if (best != nullptr || !nearest) return best;
    std::int64_t best_gap = std::numeric_limits<std::int64_t>::max();
    for (const auto& monitor : monitors_) {
        const auto distance = gap(rect, monitor.spec.monitor);
        if (distance < best_gap) {
            best = &monitor;
            best_gap = distance;
        }
    }
    return best;
}

const SimDesktop::MonitorState* SimDesktop::monitor_by_handle(Hmonitor monitor) const {
    for (const auto& state : monitors_) {
        if (state.handle == monitor) return &state;
    }
    return nullptr;
}

// Bars without a rectangle are skipped. A bar belongs to the monitor nearest its strip, and each
// side only moves inward: work {0,0,1920,1040} with a top bar {0,0,1920,40} becomes
// {0,40,1920,1040}. `monitor` must be an element of `monitors_`, since it is matched by address.
Rect SimDesktop::current_work_area(const MonitorState& monitor) const {
    Rect work = monitor.spec.work;
    for (const auto& [hwnd, bar] : app_bars_) {
        if (!bar.rect || monitor_of_rect(*bar.rect, true) != &monitor) continue;
        const Rect& strip = *bar.rect;
        if (bar.edge == kAbeTop) work.top = std::max(work.top, strip.bottom);
        if (bar.edge == kAbeBottom) work.bottom = std::min(work.bottom, strip.top);
        if (bar.edge == kAbeLeft) work.left = std::max(work.left, strip.right);
        if (bar.edge == kAbeRight) work.right = std::min(work.right, strip.left);
    }
    return work;
}

Hmonitor SimDesktop::monitor_from_window(Hwnd hwnd, std::uint32_t flags) {
    const std::lock_guard lock(mutex_);
    const auto* window = find(hwnd);
    const MonitorState* monitor = nullptr;
    // An unknown window gets no monitor from the lookup and depends on the fallback below.
    if (window != nullptr) monitor = monitor_of_rect(window->spec.rect, flags == kMonitorDefaultToNearest);
    // Every flag except the null one falls back to the first monitor.
    if (monitor == nullptr && flags != kMonitorDefaultToNull && !monitors_.empty())
        monitor = &monitors_.front();
    return monitor == nullptr ? 0 : monitor->handle;
}

Hmonitor SimDesktop::monitor_from_point(Point point, std::uint32_t flags) {
    const std::lock_guard lock(mutex_);
    // A one-pixel probe makes right and bottom exclusive: point (1920,5) against {0,0,1920,1080}
    // overlaps by 0.
    const Rect probe{point.x, point.y, point.x + 1, point.y + 1};
    const MonitorState* monitor = monitor_of_rect(probe, flags == kMonitorDefaultToNearest);
    // Only the primary flag falls back here; the nearest flag already found a monitor whenever any
    // exist.
    if (monitor == nullptr && flags == kMonitorDefaultToPrimary && !monitors_.empty())
        monitor = &monitors_.front();
    return monitor == nullptr ? 0 : monitor->handle;
}

OsResult<MonitorInfo> SimDesktop::get_monitor_info(Hmonitor monitor) {
    const std::lock_guard lock(mutex_);
    const auto* found = monitor_by_handle(monitor);
    // The handle is checked before any scripted fault, so an unknown handle always reports the
    // invalid-monitor error.
    if (found == nullptr) return std::unexpected(OsError{kErrorInvalidMonitorHandle});
    if (auto error = fault("get_monitor_info", monitor)) return std::unexpected(*error);
    const bool primary = found == &monitors_.front();
    return MonitorInfo{found->spec.monitor, current_work_area(*found), primary ? kMonitorInfoPrimary : 0};
}

// Logs each message with the data as passed, before any adjustment. Query and set positions shift
// `data.rc` in place, so the caller sees the adjusted strip. Each other positioned bar on the same
// edge and monitor pushes it in turn, so the shifts accumulate in registry order.
std::uint64_t SimDesktop::sh_app_bar_message(std::uint32_t message, AppBarData& data) {
    const std::lock_guard lock(mutex_);
    app_bar_calls_.push_back({message, data});
    const auto registered = app_bars_.find(data.hwnd);
    const auto keep_clear = [&] {
        const auto* own = monitor_of_rect(data.rc, true);
        for (const auto& [hwnd, bar] : app_bars_) {
            if (hwnd == data.hwnd || !bar.rect || bar.edge != data.edge) continue;
            if (monitor_of_rect(*bar.rect, true) == own) keep_clear_of(data.rc, *bar.rect, data.edge);
        }
    };
    switch (message) {
        case kAbmNew:
            // A repeated registration returns 0 and keeps the existing entry.
            if (registered != app_bars_.end()) return 0;
            // A new bar has no strip, so it narrows no work area until it sets a position.
            app_bars_[data.hwnd] = AppBar{data.edge, std::nullopt};
            return 1;
        case kAbmRemove:
            // Removing an unregistered window still reports success.
            if (registered != app_bars_.end()) app_bars_.erase(registered);
            return 1;
        case kAbmQueryPos:
            if (registered == app_bars_.end()) return 0;
            // The adjusted strip is returned but not stored.
            keep_clear();
            return 1;
        case kAbmSetPos:
            if (registered == app_bars_.end()) return 0;
            keep_clear();
            // Stores both the edge and the adjusted strip, so a bar can change edge here.
            registered->second = AppBar{data.edge, data.rc};
            return 1;
        // Other messages are logged but answer 0.
        default:
            return 0;
    }
}

}  // namespace nivolet::platform::sim
