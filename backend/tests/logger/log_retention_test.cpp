/*
 * Tests the log retention rules. log_file_date accepts only names of the form nivolet-<date>.log
 * with a real calendar date. purge_cutoff_date finds the first local date to keep.
 * purge_old_logs_in deletes qualifying files dated before that cutoff from the logs folder. The
 * purge tests use a simulated clock and a data-folder fixture whose files object records calls and
 * can fail chosen operations, so each result is checked against the real folder.
 */
#include "logger/log_retention.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/sim/sim_clock.h"
#include "support/data_folder_fixture.h"
#include "support/file_bytes.h"
#include "support/instants.h"

namespace nivolet::logger {
namespace {

namespace fs = std::filesystem;
using testing::utc_instant;

// Each name yields its date or nullopt. The name must match exactly, case included, the whole date
// text must be consumed, and the date must exist on the calendar, leap years counted.
TEST(LogRetention, OnlyExactLogFileNamesWithARealDateQualify) {
    struct NameCase {
        const char* name;
        std::optional<CalendarDate> date;
    };
    const NameCase cases[] = {
        {"nivolet-2020-01-01.log", CalendarDate{2020, 1, 1}},
        {"nivolet-2024-02-29.log", CalendarDate{2024, 2, 29}},  // leap day
        // Read as strptime reads "%Y-%m-%d": leading zeros optional, blanks before a number skipped.
        {"nivolet-2020-1-5.log", CalendarDate{2020, 1, 5}},
        {"nivolet-2020-1-01.log", CalendarDate{2020, 1, 1}},
        {"nivolet-2020-12-5.log", CalendarDate{2020, 12, 5}},
        {"nivolet-20-01-01.log", CalendarDate{20, 1, 1}},
        {"nivolet- 2020-01-01.log", CalendarDate{2020, 1, 1}},
        {"nivolet-2020- 1-\t5.log", CalendarDate{2020, 1, 5}},
        {"nivolet-.log", std::nullopt},  // 12 bytes, no date
        {"nivolet-log", std::nullopt},
        {"Nivolet-2020-01-01.log", std::nullopt},  // capital first letter
        {"NIVOLET-2020-01-01.LOG", std::nullopt},
        {"nivolet-2020-01-01.txt", std::nullopt},
        {"nivolet-2020-01-01.log.bak", std::nullopt},
        {"nivolet-2020-13-01.log", std::nullopt},  // no month 13
        {"nivolet-2020-02-30.log", std::nullopt},  // no 30 February
        {"nivolet-2023-02-29.log", std::nullopt},  // not a leap year
        {"nivolet-2020-00-10.log", std::nullopt},
        {"nivolet-2020-01-00.log", std::nullopt},
        {"nivolet-2020-01-01x.log", std::nullopt},  // not read completely
        {"nivolet-2020-01-01 .log", std::nullopt},  // a blank after the day is left over
        {"nivolet-02020-01-01.log", std::nullopt},  // a year has four digits at most
        {"nivolet-2020-001-01.log", std::nullopt},  // a month has two
        {"nivolet-2020-01-011.log", std::nullopt},  // a day has two
        {"nivolet-+2020-01-01.log", std::nullopt},  // no sign
        {"nivolet-2020-01.log", std::nullopt},
        {"nivolet-2020--01-01.log", std::nullopt},
        {"nivolet-2020/01/01.log", std::nullopt},
        {"xnivolet-2020-01-01.log", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(log_file_date(c.name), c.date) << c.name;
}

// The cutoff is the local date of now minus days. With a +9 h offset, 20:00 UTC on 14 December is
// 05:00 on the 15th locally, and 14 days before that is 1 December. Zero days gives today.
TEST(LogRetention, CutoffIsTheLocalDateOfTheInstantDaysAgo) {
    struct CutoffCase {
        const char* name;
        std::chrono::system_clock::time_point now;
        int days;
        std::chrono::minutes utc_offset;
        CalendarDate cutoff;
    };
    using std::chrono::hours;
    using std::chrono::minutes;
    const CutoffCase cases[] = {
        {"within_a_month", utc_instant(2026, 12, 14, 10), 14, minutes{0}, {2026, 11, 30}},
        {"across_a_year", utc_instant(2027, 1, 5, 10), 14, minutes{0}, {2026, 12, 22}},
        {"onto_a_leap_day", utc_instant(2024, 3, 14, 10), 14, minutes{0}, {2024, 2, 29}},
        {"over_a_leap_day", utc_instant(2024, 3, 1, 10), 14, minutes{0}, {2024, 2, 16}},
        {"no_leap_day", utc_instant(2023, 3, 1, 10), 14, minutes{0}, {2023, 2, 15}},
        {"local_date_not_utc", utc_instant(2026, 12, 14, 20), 14, hours{9}, {2026, 12, 1}},
        {"zero_days_is_today", utc_instant(2026, 12, 14, 0, 0, 1), 0, minutes{0}, {2026, 12, 14}},
    };
    for (const auto& c : cases) {
        platform::sim::SimClock clock;
        clock.set_now(c.now).set_utc_offset(c.utc_offset);
        EXPECT_EQ(purge_cutoff_date(clock, c.days), c.cutoff) << c.name;
    }
}

class PurgeTest : public ::testing::Test, protected testing::DataFolderFixture {
protected:
    fs::path logs() const { return data_dir() / "logs"; }
    // Purges the fixture's data folder using the simulated clock.
    void purge(int days) { purge_old_logs_in({clock, data_folder}, days); }

    platform::sim::SimClock clock;
};

TEST_F(PurgeTest, DeletesOnlyQualifyingFilesBeforeTheCutoff) {
    // On 14 December with 14 days, 30 November is the first day kept.
    clock.set_now(utc_instant(2026, 12, 14, 9, 30));
    fs::create_directories(logs());
    for (const char* name :
         {"nivolet-2026-11-29.log", "nivolet-2026-11-30.log", "nivolet-2026-12-14.log",
          "nivolet-2020-01-02.log", "nivolet-2026-11-9.log", "nivolet-2026-12-1.log", "nivolet-.log",
          "nivolet-log", "Nivolet-2020-01-01.log", "nivolet-2020-01-01.txt", "nivolet-2020-13-01.log",
          "nivolet-2020-02-30.log", "nivolet-2026-12-15.log"}) {
        testing::put_file(logs() / name, "line\n");
    }
    // (No lower-case twin of the capitalised name: Windows folders do not tell them apart.)
    // A folder with a qualifying, old name is never deleted.
    fs::create_directory(logs() / "nivolet-2019-05-05.log");

    // Deleted: 2026-11-29, 2020-01-02 and 2026-11-9, all before 30 November. Kept: the cutoff day
    // itself, later and future dates, 2026-12-1 (read as 1 December), every non-qualifying name,
    // and the folder.
    purge(14);

    EXPECT_EQ(
        testing::folder_names(logs()),
        (std::vector<std::string>{"Nivolet-2020-01-01.log", "nivolet-.log", "nivolet-2019-05-05.log",
                                  "nivolet-2020-01-01.txt", "nivolet-2020-02-30.log",
                                  "nivolet-2020-13-01.log", "nivolet-2026-11-30.log", "nivolet-2026-12-1.log",
                                  "nivolet-2026-12-14.log", "nivolet-2026-12-15.log", "nivolet-log"}));
    EXPECT_TRUE(fs::is_directory(logs() / "nivolet-2019-05-05.log"));
}

// The first purge finds no logs folder and creates it. After that, a failing removal and then a
// failing listing each leave the old file in place without the purge failing. heal clears the
// removal failure before the listing failure is set.
TEST_F(PurgeTest, CreatesAMissingLogsFolderAndIgnoresFailures) {
    clock.set_now(utc_instant(2026, 12, 14));
    purge(14);
    EXPECT_TRUE(fs::is_directory(logs()));

    testing::put_file(logs() / "nivolet-2020-01-01.log", "old\n");
    files.fail(platform::sim::FileOp::remove_file, platform::IoError::os(32));
    purge(14);
    EXPECT_TRUE(fs::exists(logs() / "nivolet-2020-01-01.log"));

    files.heal().fail(platform::sim::FileOp::read_dir, platform::IoError::os(5));
    purge(14);
    EXPECT_TRUE(fs::exists(logs() / "nivolet-2020-01-01.log"));
}

TEST_F(PurgeTest, AnEntryThatCannotBeDeletedLeavesTheOthersPurged) {
    clock.set_now(utc_instant(2026, 12, 14));
    const std::vector<std::string> old{"nivolet-2020-01-01.log", "nivolet-2020-01-02.log",
                                       "nivolet-2020-01-03.log", "nivolet-2020-01-04.log"};
    fs::create_directories(logs());
    for (const auto& name : old) testing::put_file(logs() / name, "old\n");
    // Whichever the system lists first is the one that cannot go.
    files.fail_next(platform::sim::FileOp::remove_file, platform::IoError::os(32));

    purge(14);

    // All four removals are attempted even though the first one fails, and only the file tried
    // first remains.
    const auto tried = files.calls(platform::sim::FileOp::remove_file);
    ASSERT_EQ(tried.size(), old.size());
    EXPECT_EQ(testing::folder_names(logs()), std::vector<std::string>{tried.front().filename().string()});
}

// The listing yields two entries and then fails. Both entries read are deleted, and the third file
// stays.
TEST_F(PurgeTest, AListingThatBreaksOffStillPurgesTheEntriesReadBeforeTheBreak) {
    clock.set_now(utc_instant(2026, 12, 14));
    fs::create_directories(logs());
    for (const char* name : {"nivolet-2020-01-01.log", "nivolet-2020-01-02.log", "nivolet-2020-01-03.log"})
        testing::put_file(logs() / name, "old\n");
    files.break_listings_after(2, platform::IoError::os(5));

    purge(14);

    const auto deleted = files.calls(platform::sim::FileOp::remove_file);
    ASSERT_EQ(deleted.size(), 2u);
    for (const auto& path : deleted) EXPECT_FALSE(fs::exists(path)) << path;
    EXPECT_EQ(testing::folder_names(logs()).size(), 1u);
}

}  // namespace
}  // namespace nivolet::logger
