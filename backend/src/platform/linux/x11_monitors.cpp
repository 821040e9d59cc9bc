/*
 * Lists monitors from RandR, picks one for a window, a point or any area in the manner of the
 * Windows monitor calls, and works out a monitor's work area from the struts clients publish. Each
 * public call builds its own ClientReader and reads the monitors afresh, so nothing is kept
 * between calls. monitor_from_window and monitor_from_point turn their argument into a rectangle
 * and hand it to choose, while get_monitor_info finds the handle in a new list and adds the work
 * area computed for it.
 */
#include "platform/linux/x11_monitors.h"

#include <xcb/randr.h>

#include <algorithm>
#include <cstdint>
#include <limits>

#include "platform/linux/work_area.h"
#include "platform/linux/x11_properties.h"
#include "platform/win32_constants.h"

namespace nivolet::platform::linux_binding {
namespace {

constexpr std::uint32_t kMonitorDefaultToNull = 0;
constexpr std::uint32_t kMonitorInfoPrimary = 1;
constexpr std::uint32_t kAllDesktops = 0xFFFFFFFF;

// Area of the intersection, 0 when the two are apart or only touch; [0,1920)×[0,1080) and
// [1900,2000)×[0,100) share 20×100 = 2000.
std::int64_t overlap_area(const Rect& a, const Rect& b) {
    const std::int64_t width = std::min(a.right, b.right) - std::max(a.left, b.left);
    const std::int64_t height = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return width > 0 && height > 0 ? width * height : 0;
}

// Squared distance between two rectangles (0 when they touch or overlap).
std::int64_t distance(const Rect& a, const Rect& b) {
    // The gap along x, if any: with a.right 1920 and b.left 2000 this is 80, the other term being
    // negative, and with no vertical gap the result is 6400.
    const std::int64_t dx =
        std::max<std::int64_t>({0, std::int64_t{b.left} - a.right, std::int64_t{a.left} - b.right});
    const std::int64_t dy =
        std::max<std::int64_t>({0, std::int64_t{b.top} - a.bottom, std::int64_t{a.top} - b.bottom});
    return dx * dx + dy * dy;
}

}  // namespace

X11Monitors::X11Monitors(std::shared_ptr<X11Session> session) : session_(std::move(session)) {}

std::vector<MonitorRecord> X11Monitors::monitors() {
    ClientReader clients(*session_, session_->connection());
    std::vector<MonitorRecord> found;
    if (!clients.connected()) return found;
    auto* connection = clients.connection();
    XcbReply<xcb_randr_get_monitors_reply_t> reply{xcb_randr_get_monitors_reply(
        connection, xcb_randr_get_monitors(connection, clients.root(), 1), nullptr)};
    if (reply) {
        for (auto it = xcb_randr_get_monitors_monitors_iterator(reply.get()); it.rem > 0;
             xcb_randr_monitor_info_next(&it)) {
            const auto& info = *it.data;
            // The rectangle is built from the monitor's origin and size, right and bottom
            // exclusive.
            found.push_back({static_cast<Hmonitor>(info.name),
                             Rect{info.x, info.y, info.x + info.width, info.y + info.height},
                             info.primary != 0});
        }
    }
    // With no RandR answer or no monitors, the whole screen counts as one primary monitor whose
    // handle is the root window's id.
    if (found.empty()) {
        if (const auto screen = clients.screen_rect()) {
            found.push_back({static_cast<Hmonitor>(clients.root()), *screen, true});
        }
    }
    // Without a primary output the first monitor stands in for it, as Windows always has one.
    if (!found.empty() && std::none_of(found.begin(), found.end(), [](const auto& m) { return m.primary; })) {
        found.front().primary = true;
    }
    return found;
}

std::optional<MonitorRecord> X11Monitors::monitor(Hmonitor handle) {
    for (const auto& record : monitors()) {
        if (record.handle == handle) return record;
    }
    return std::nullopt;
}

Hmonitor X11Monitors::choose(const std::vector<MonitorRecord>& all, const std::optional<Rect>& area,
                             std::uint32_t flags) {
    // No monitors at all gives the null handle, whatever the flags.
    if (all.empty()) return 0;
    if (area) {
        const MonitorRecord* best = nullptr;
        std::int64_t best_area = 0;
        for (const auto& record : all) {
            const auto shared = overlap_area(record.rect, *area);
            // Strict comparison: on equal overlap the earlier monitor keeps its place, and a zero
            // overlap never counts.
            if (shared > best_area) {
                best_area = shared;
                best = &record;
            }
        }
        if (best != nullptr) return best->handle;
        // Only this flag searches by distance; the first record always beats the starting maximum,
        // and on equal distance the earlier one stays.
        if (flags == kMonitorDefaultToNearest) {
            const MonitorRecord* nearest = &all.front();
            std::int64_t nearest_distance = std::numeric_limits<std::int64_t>::max();
            for (const auto& record : all) {
                const auto d = distance(record.rect, *area);
                if (d < nearest_distance) {
                    nearest_distance = d;
                    nearest = &record;
                }
            }
            return nearest->handle;
        }
    }
    // Reached with no area, or with no overlap under any other flag: the null flag gives 0 and
    // every other flag the primary monitor.
    if (flags == kMonitorDefaultToNull) return 0;
    return std::find_if(all.begin(), all.end(), [](const auto& m) { return m.primary; })->handle;
}

Hmonitor X11Monitors::monitor_from_window(Hwnd hwnd, std::uint32_t flags) {
    const auto window = window_id(hwnd);
    ClientReader clients(*session_, session_->connection());
    // A window whose id cannot be had, or whose rectangle cannot be read, has no area and falls to
    // the flags.
    const auto area = window ? clients.outer_rect(*window) : std::nullopt;
    return choose(monitors(), area, flags);
}

Hmonitor X11Monitors::monitor_from_point(Point point, std::uint32_t flags) {
    // A point becomes a 1×1 rectangle, so it overlaps only the monitor it lies in; x = 1920
    // belongs to a monitor starting at 1920, not to one ending there.
    return choose(monitors(), Rect{point.x, point.y, point.x + 1, point.y + 1}, flags);
}

Rect X11Monitors::work_area(const MonitorRecord& monitor, std::optional<xcb_window_t> excluded) {
    ClientReader clients(*session_, session_->connection());
    auto* connection = clients.connection();
    if (connection == nullptr) return monitor.rect;
    const auto& atoms = clients.atoms();
    // Both root properties are asked for before either answer is awaited.
    const auto list_request = request_property(connection, clients.root(), atoms.net_client_list);
    const auto desktop_request = request_property(connection, clients.root(), atoms.net_current_desktop);
    const auto screen = clients.screen_rect().value_or(monitor.rect);
    const auto windows =
        items32_of(property_reply(connection, list_request)).value_or(std::vector<xcb_window_t>{});
    const auto current_desktop = items32_of(property_reply(connection, desktop_request));

    // Every client's reservation asked for at once.
    struct Pending {
        PropertyRequest desktop;
        PropertyRequest partial;
        PropertyRequest whole;
    };
    std::vector<Pending> pending;
    pending.reserve(windows.size());
    // The excluded window's own reservation is left out of the figure; every other client's three
    // properties are queued before any answer is read.
    for (const auto window : windows) {
        if (excluded == window) continue;
        pending.push_back({request_property(connection, window, atoms.net_wm_desktop),
                           request_property(connection, window, atoms.net_wm_strut_partial),
                           request_property(connection, window, atoms.net_wm_strut)});
    }
    std::vector<Strut> struts;
    for (const auto& asked : pending) {
        const auto desktop = items32_of(property_reply(connection, asked.desktop));
        auto items = items32_of(property_reply(connection, asked.partial));
        const auto whole = items32_of(property_reply(connection, asked.whole));
        // A client on another desktop reserves nothing on this one.
        if (desktop && !desktop->empty() && desktop->front() != kAllDesktops && current_desktop &&
            !current_desktop->empty() && desktop->front() != current_desktop->front()) {
            continue;
        }
        // A partial strut too short to be one gives way to the plain strut, and one shorter than
        // kStrutItems reserves nothing.
        if (!items || items->size() < kStrutPartialItems) items = whole;
        if (items && items->size() >= kStrutItems) struts.push_back(strut_from_items(*items, screen));
    }
    return work_area_from_struts(monitor.rect, screen, struts);
}

OsResult<MonitorInfo> X11Monitors::get_monitor_info(Hmonitor handle) {
    const auto record = monitor(handle);
    if (!record) return std::unexpected(OsError{kErrorInvalidMonitorHandle});
    // The reported work area leaves no client out, and only the primary bit is ever set in the
    // flags.
    return MonitorInfo{record->rect, work_area(*record, std::nullopt),
                       record->primary ? kMonitorInfoPrimary : 0u};
}

}  // namespace nivolet::platform::linux_binding
