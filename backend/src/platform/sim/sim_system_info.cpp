/*
 * Stores each figure a test sets and hands it back on every reading, with one mutex so that
 * setters and readers on different threads see whole values. Because each field is an OsResult, a
 * test can set a failure as well as a value, and the getter returns it unchanged. The tick count
 * does not advance on its own.
 */
#include "platform/sim/sim_system_info.h"

namespace nivolet::platform::sim {

SimSystemInfo& SimSystemInfo::set_system_times(OsResult<SystemTimes> times) {
    const std::lock_guard lock(mutex_);
    times_ = times;
    return *this;
}

SimSystemInfo& SimSystemInfo::set_memory_load(OsResult<std::uint32_t> percent) {
    const std::lock_guard lock(mutex_);
    memory_load_ = percent;
    return *this;
}

SimSystemInfo& SimSystemInfo::set_tick_count(std::uint64_t milliseconds) {
    const std::lock_guard lock(mutex_);
    tick_count_ = milliseconds;
    return *this;
}

SimSystemInfo& SimSystemInfo::set_ui_languages(OsResult<std::vector<std::string>> languages) {
    const std::lock_guard lock(mutex_);
    languages_ = std::move(languages);
    return *this;
}

OsResult<SystemTimes> SimSystemInfo::get_system_times() {
    const std::lock_guard lock(mutex_);
    return times_;
}

OsResult<std::uint32_t> SimSystemInfo::global_memory_status_ex_memory_load() {
    const std::lock_guard lock(mutex_);
    return memory_load_;
}

std::uint64_t SimSystemInfo::get_tick_count64() {
    const std::lock_guard lock(mutex_);
    return tick_count_;
}

OsResult<std::vector<std::string>> SimSystemInfo::get_user_preferred_ui_languages() {
    const std::lock_guard lock(mutex_);
    return languages_;
}

}  // namespace nivolet::platform::sim
