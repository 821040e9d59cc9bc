/*
 * Declares a SystemInfoApi whose answers come from fields that the set_* calls replace; the
 * setters return the object so calls can be chained.
 */
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/system.h"

namespace nivolet::platform::sim {

// System figures the test sets; each reading answers the current setting.
class SimSystemInfo final : public SystemInfoApi {
public:
    SimSystemInfo& set_system_times(OsResult<SystemTimes> times);
    SimSystemInfo& set_memory_load(OsResult<std::uint32_t> percent);
    // A plain count with no failure case, matching get_tick_count64.
    SimSystemInfo& set_tick_count(std::uint64_t milliseconds);
    SimSystemInfo& set_ui_languages(OsResult<std::vector<std::string>> languages);

    OsResult<SystemTimes> get_system_times() override;
    OsResult<std::uint32_t> global_memory_status_ex_memory_load() override;
    std::uint64_t get_tick_count64() override;
    OsResult<std::vector<std::string>> get_user_preferred_ui_languages() override;

private:
    std::mutex mutex_;
    // Until set, each reading succeeds: zero counters, zero load, tick zero and an empty language
    // list.
    OsResult<SystemTimes> times_ = SystemTimes{};
    OsResult<std::uint32_t> memory_load_ = 0u;
    std::uint64_t tick_count_ = 0;
    OsResult<std::vector<std::string>> languages_ = std::vector<std::string>{};
};

}  // namespace nivolet::platform::sim
