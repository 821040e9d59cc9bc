#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <optional>

#include "platform/types.h"

namespace nivolet::windows {

// Which bar holds each monitor's top-strip reservation. The lock is held only for one lookup or update
// (and the liveness test of a holder), never across another call.
class AppbarTable {
public:
    std::optional<platform::Hwnd> holder(platform::Hmonitor monitor);
    // True when the monitor is held by `bar` itself or by another window for which `is_window` holds; an
    // entry whose bar is gone does not count.
    bool held_by_self_or_living(platform::Hmonitor monitor, platform::Hwnd bar,
                                const std::function<bool(platform::Hwnd)>& is_window);
    void record(platform::Hmonitor monitor, platform::Hwnd bar);
    // The first monitor, in the table's order, that `bar` holds.
    std::optional<platform::Hmonitor> first_monitor_of(platform::Hwnd bar);
    void erase(platform::Hmonitor monitor);
    std::map<platform::Hmonitor, platform::Hwnd> entries();

private:
    std::mutex mutex_;
    std::map<platform::Hmonitor, platform::Hwnd> holders_;
};

}  // namespace nivolet::windows
