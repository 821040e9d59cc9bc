/*
 * Serves time that a test sets instead of the system's. now() returns the wall time last given to
 * set_now, and local time is that instant shifted by a fixed UTC offset. sleep_for never blocks;
 * it moves the monotonic time forward and logs the duration, so sleeping never changes now(). One
 * mutex guards every field.
 */
#include "platform/sim/sim_clock.h"

namespace nivolet::platform::sim {

SimClock& SimClock::set_now(std::chrono::system_clock::time_point now) {
    const std::lock_guard lock(mutex_);
    now_ = now;
    return *this;
}

SimClock& SimClock::set_utc_offset(std::chrono::minutes offset) {
    const std::lock_guard lock(mutex_);
    utc_offset_ = offset;
    return *this;
}

std::vector<std::chrono::nanoseconds> SimClock::sleeps() {
    const std::lock_guard lock(mutex_);
    return sleeps_;
}

std::chrono::system_clock::time_point SimClock::now() {
    const std::lock_guard lock(mutex_);
    return now_;
}

LocalDateTime SimClock::to_local(std::chrono::system_clock::time_point instant) {
    using namespace std::chrono;
    std::chrono::minutes offset;
    {
        const std::lock_guard lock(mutex_);
        offset = utc_offset_;
    }
    // Adds the offset before flooring to whole days, so the date rolls over: 23:30 UTC with an
    // offset of +60 minutes gives 00:30 on the next day, and sub-millisecond parts are dropped.
    const auto local = floor<milliseconds>(instant + offset);
    const auto day = floor<days>(local);
    const year_month_day date{day};
    const hh_mm_ss time{local - day};
    return LocalDateTime{
        .year = static_cast<int>(date.year()),
        .month = static_cast<std::int32_t>(static_cast<unsigned>(date.month())),
        .day = static_cast<std::int32_t>(static_cast<unsigned>(date.day())),
        .hour = static_cast<std::int32_t>(time.hours().count()),
        .minute = static_cast<std::int32_t>(time.minutes().count()),
        .second = static_cast<std::int32_t>(time.seconds().count()),
        .millisecond = static_cast<std::int32_t>(time.subseconds().count()),
    };
}

std::chrono::steady_clock::time_point SimClock::monotonic_now() {
    const std::lock_guard lock(mutex_);
    return monotonic_;
}

void SimClock::sleep_for(std::chrono::nanoseconds duration) {
    const std::lock_guard lock(mutex_);
    monotonic_ += duration;
    sleeps_.push_back(duration);
}

}  // namespace nivolet::platform::sim
