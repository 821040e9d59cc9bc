#pragma once

#include "platform/system.h"

namespace nivolet::platform::linux_binding {

// Processor times, memory and uptime from /proc; the preferred languages from the locale variables.
class LinuxSystemInfo final : public SystemInfoApi {
public:
    OsResult<SystemTimes> get_system_times() override;
    OsResult<std::uint32_t> global_memory_status_ex_memory_load() override;
    std::uint64_t get_tick_count64() override;
    OsResult<std::vector<std::string>> get_user_preferred_ui_languages() override;
};

}  // namespace nivolet::platform::linux_binding
