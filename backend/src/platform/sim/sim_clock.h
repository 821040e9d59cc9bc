#pragma once

#include <chrono>
#include <mutex>
#include <vector>

#include "platform/clock.h"

namespace nivolet::platform::sim {

// A clock the test sets. Local time is the wall clock shifted by a fixed offset from UTC; sleeping only
// advances the monotonic clock and is recorded.
class SimClock final : public ClockApi {
public:
    SimClock& set_now(std::chrono::system_clock::time_point now);
    SimClock& set_utc_offset(std::chrono::minutes offset);
    std::vector<std::chrono::nanoseconds> sleeps();

    std::chrono::system_clock::time_point now() override;
    LocalDateTime to_local(std::chrono::system_clock::time_point instant) override;
    std::chrono::steady_clock::time_point monotonic_now() override;
    void sleep_for(std::chrono::nanoseconds duration) override;

private:
    std::mutex mutex_;
    std::chrono::system_clock::time_point now_{};
    std::chrono::minutes utc_offset_{0};
    std::chrono::steady_clock::time_point monotonic_{};
    std::vector<std::chrono::nanoseconds> sleeps_;
};

}  // namespace nivolet::platform::sim
