/*
 * Checks that LinuxClock::to_local breaks an instant into the date and time of the zone named by
 * TZ, keeping whole milliseconds and dropping the rest.
 */
#include "platform/linux/linux_clock.h"

#include <gtest/gtest.h>

#include <ctime>

#include "support/instants.h"
#include "support/linux/scoped_env.h"

namespace nivolet::platform::linux_binding {
namespace {

TEST(LinuxClock, ReadsTheInstantInTheLocalTimeZoneWithMillisecondsTruncated) {
    struct Case {
        const char* tz;
        std::chrono::system_clock::time_point instant;
        LocalDateTime local;
    };
    using std::chrono::microseconds;
    // POSIX TZ offsets count west as positive. KST-9 is nine hours ahead, so 20:00 UTC becomes
    // 05:00 the next day, and EST5 carries 02:30 UTC on New Year's Day back into the old year.
    // 125,999 µs reads as 125 ms.
    const Case cases[] = {
        {"UTC0",
         testing::utc_instant(2026, 12, 14, 14, 3, 7, microseconds{125'999}),
         {2026, 12, 14, 14, 3, 7, 125}},
        {"KST-9", testing::utc_instant(2026, 12, 14, 20, 0, 0), {2026, 12, 15, 5, 0, 0, 0}},
        {"EST5", testing::utc_instant(2027, 1, 1, 2, 30, 0, microseconds{999}), {2026, 12, 31, 21, 30, 0, 0}},
    };
    for (const auto& c : cases) {
        // tzset makes the C library reread TZ after each change; the call after the loop rereads
        // the value put back when the scope ends.
        const testing::ScopedEnv tz("TZ", c.tz);
        ::tzset();
        EXPECT_EQ(LinuxClock().to_local(c.instant), c.local) << c.tz;
    }
    ::tzset();
}

}  // namespace
}  // namespace nivolet::platform::linux_binding
