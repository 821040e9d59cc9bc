/*
 * Tests that one local date-time reading yields both the log line ("HH:MM:SS.mmm [level] message")
 * and the YYYY-MM-DD date, and that the day's file name is built from that date.
 */
#include "logger/log_line.h"

#include <gtest/gtest.h>

namespace nivolet::logger {
namespace {

using platform::LocalDateTime;

struct LineCase {
    LocalDateTime reading;
    std::string level;
    std::string message;
    std::string line;
    std::string date;
};

// Fields are zero-padded to fixed widths, so millisecond 8 prints as 008 and year 987 as 0987.
TEST(LogLine, FormsTheLineAndTheDateFromOneReading) {
    const LineCase cases[] = {
        {{2026, 12, 14, 14, 3, 7, 125}, "INFO", "hello", "14:03:07.125 [INFO] hello", "2026-12-14"},
        {{2027, 1, 2, 0, 0, 0, 0}, "WARN", "x", "00:00:00.000 [WARN] x", "2027-01-02"},
        {{2026, 12, 31, 23, 59, 59, 999}, "ERROR", "late", "23:59:59.999 [ERROR] late", "2026-12-31"},
        {{987, 3, 4, 5, 6, 7, 8}, "DEBUG", "old", "05:06:07.008 [DEBUG] old", "0987-03-04"},
        // Empty texts keep the template's blanks and brackets.
        {{2026, 12, 14, 1, 2, 3, 4}, "", "", "01:02:03.004 [] ", "2026-12-14"},
        // Level and message are written exactly as received.
        {{2026, 12, 14, 1, 2, 3, 4},
         " any level ",
         "two\nlines [x] {}",
         "01:02:03.004 [ any level ] two\nlines [x] {}",
         "2026-12-14"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format_log_line(c.reading, c.level, c.message), c.line);
        EXPECT_EQ(format_log_date(c.reading), c.date);
    }
}

TEST(LogLine, NamesTheFileOfTheDay) { EXPECT_EQ(log_file_name("2026-12-14"), "nivolet-2026-12-14.log"); }

}  // namespace
}  // namespace nivolet::logger
