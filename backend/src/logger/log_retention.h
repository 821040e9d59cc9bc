#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string_view>

#include "common/data/data_folder.h"
#include "platform/clock.h"

// Deleting the log files of days gone by.
namespace nivolet::logger {

inline constexpr std::string_view kLogFilePrefix = "nivolet-";
inline constexpr std::string_view kLogFileSuffix = ".log";
inline constexpr int kLogRetentionDays = 14;

struct CalendarDate {
    std::int32_t year = 0;
    std::int32_t month = 0;
    std::int32_t day = 0;
    friend auto operator<=>(const CalendarDate&, const CalendarDate&) = default;
};

// The whole text read as a "%Y-%m-%d" date the way strptime reads one (leading zeros optional, so
// "2020-1-5" is 5 January 2020; blanks before a number skipped); absent unless all of it was read and it
// names a real day.
std::optional<CalendarDate> parse_log_date(std::string_view text);

// The date of a log file's name: "nivolet-" (exactly, lower case), a date, ".log"; absent for any other name.
std::optional<CalendarDate> log_file_date(std::string_view file_name);

// The local date of the instant `days` × 86,400 seconds before now; files of days before it go.
CalendarDate purge_cutoff_date(platform::ClockApi& clock, int days);

struct RetentionPlatform {
    platform::ClockApi& clock;
    data::DataFolderPlatform data;
};

// Deletes, as files, the qualifying entries of the logs folder dated strictly before the cutoff date.
// Every failure is ignored and nothing is logged; a folder is never deleted.
void purge_old_logs_in(const RetentionPlatform& platform, int days);

}  // namespace nivolet::logger
