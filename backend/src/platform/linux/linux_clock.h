#pragma once

#include "platform/clock.h"

namespace nivolet::platform::linux_binding {

// The system clock, read in the process's local time zone (localtime_r, so $TZ applies).
class LinuxClock final : public ClockApi {
public:
    std::chrono::system_clock::time_point now() override;
    LocalDateTime to_local(std::chrono::system_clock::time_point instant) override;
    std::chrono::steady_clock::time_point monotonic_now() override;
    void sleep_for(std::chrono::nanoseconds duration) override;
};

}  // namespace nivolet::platform::linux_binding
