#pragma once

#include <chrono>
#include <cstdint>

// Time as the rules read it: the wall clock with its local calendar reading, the monotonic clock, and
// sleeping. Injected so that log lines, retention cutoffs and the slide's frames are tested without waiting.
namespace nivolet::platform {

struct LocalDateTime {
    std::int32_t year = 1970;
    std::int32_t month = 1;  // 1..12
    std::int32_t day = 1;    // 1..31
    std::int32_t hour = 0;
    std::int32_t minute = 0;
    std::int32_t second = 0;
    std::int32_t millisecond = 0;
    friend bool operator==(const LocalDateTime&, const LocalDateTime&) = default;
};

class ClockApi {
public:
    virtual ~ClockApi() = default;

    virtual std::chrono::system_clock::time_point now() = 0;
    // The local calendar reading of an instant (milliseconds truncated).
    virtual LocalDateTime to_local(std::chrono::system_clock::time_point instant) = 0;
    virtual std::chrono::steady_clock::time_point monotonic_now() = 0;
    virtual void sleep_for(std::chrono::nanoseconds duration) = 0;
};

}  // namespace nivolet::platform
