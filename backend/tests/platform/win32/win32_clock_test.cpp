#include "platform/win32/win32_clock.h"

#include <gtest/gtest.h>

#include "support/instants.h"

namespace nivolet::platform::win32 {
namespace {

// The machine's time zone is whatever it is, but zones are whole quarters of an hour away from UTC, so
// seconds, milliseconds and the minute within the quarter stay those of UTC.
TEST(Win32Clock, LocalReadingKeepsSecondsAndTruncatesMilliseconds) {
    using std::chrono::microseconds;
    const struct {
        std::chrono::system_clock::time_point instant;
        int minute_in_quarter;
        int second;
        int millisecond;
    } cases[] = {
        {testing::utc_instant(2026, 12, 14, 14, 3, 7, microseconds{125'999}), 3, 7, 125},
        {testing::utc_instant(2024, 2, 29, 0, 14, 59, microseconds{999'999}), 14, 59, 999},
    };
    Win32Clock clock;
    for (const auto& c : cases) {
        const LocalDateTime local = clock.to_local(c.instant);
        EXPECT_EQ(local.minute % 15, c.minute_in_quarter);
        EXPECT_EQ(local.second, c.second);
        EXPECT_EQ(local.millisecond, c.millisecond);
        EXPECT_GE(local.year, 2024);
    }
}

}  // namespace
}  // namespace nivolet::platform::win32
