/*
 * Implements ClockApi on the C++ standard clocks; to_local splits an instant into local calendar
 * fields through localtime_r.
 */
#include "platform/linux/linux_clock.h"

#include <ctime>
#include <thread>

namespace nivolet::platform::linux_binding {

std::chrono::system_clock::time_point LinuxClock::now() { return std::chrono::system_clock::now(); }

LocalDateTime LinuxClock::to_local(std::chrono::system_clock::time_point instant) {
    using namespace std::chrono;
    const auto whole = floor<seconds>(instant);
    // floor rounds toward the past, so the millisecond part stays within 0 to 999 even before the
    // epoch.
    const auto millis = duration_cast<milliseconds>(instant - whole);
    const std::time_t seconds_since_epoch = system_clock::to_time_t(whole);
    std::tm local{};
    // A failed conversion answers an all-default LocalDateTime rather than an error.
    if (::localtime_r(&seconds_since_epoch, &local) == nullptr) return LocalDateTime{};
    return LocalDateTime{
        .year = local.tm_year + 1900,
        .month = local.tm_mon + 1,
        .day = local.tm_mday,
        .hour = local.tm_hour,
        .minute = local.tm_min,
        .second = local.tm_sec,
        .millisecond = static_cast<std::int32_t>(millis.count()),
    };
}

std::chrono::steady_clock::time_point LinuxClock::monotonic_now() { return std::chrono::steady_clock::now(); }

void LinuxClock::sleep_for(std::chrono::nanoseconds duration) { std::this_thread::sleep_for(duration); }

}  // namespace nivolet::platform::linux_binding
