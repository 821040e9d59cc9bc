#pragma once

#include "platform/clock.h"

namespace nivolet::platform::win32 {

// The system clock; local readings through the system's time-zone conversion.
class Win32Clock final : public ClockApi {
public:
    std::chrono::system_clock::time_point now() override;
    LocalDateTime to_local(std::chrono::system_clock::time_point instant) override;
    std::chrono::steady_clock::time_point monotonic_now() override;
    void sleep_for(std::chrono::nanoseconds duration) override;
};

}  // namespace nivolet::platform::win32
