#pragma once

#include <chrono>

namespace nivolet::testing {

// An instant given by its calendar reading in UTC (the simulated clock's local time at offset zero).
inline std::chrono::system_clock::time_point utc_instant(int year, unsigned month, unsigned day, int hour = 0,
                                                         int minute = 0, int second = 0,
                                                         std::chrono::microseconds fraction = {}) {
    using namespace std::chrono;
    const sys_days date{std::chrono::year{year} / std::chrono::month{month} / std::chrono::day{day}};
    return time_point_cast<system_clock::duration>(date + hours{hour} + minutes{minute} + seconds{second} +
                                                   fraction);
}

}  // namespace nivolet::testing
