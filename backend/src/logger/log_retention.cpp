/*
 * Reads the date out of log file names and deletes the files dated before a cutoff. parse_log_date
 * reads the year, month and day the way strptime does, using take_number and take_separator, and
 * rejects days the calendar lacks. log_file_date strips the fixed prefix and suffix before it
 * parses. purge_old_logs_in takes the cutoff from the clock, lists the logs folder and removes
 * each entry whose name dates before that cutoff.
 */
#include "logger/log_retention.h"

#include <chrono>

#include "logger/log_writer.h"
#include "platform/utf.h"

namespace nivolet::logger {
namespace {

constexpr std::chrono::seconds kSecondsPerDay{86'400};
constexpr std::size_t kYearDigits = 4;
constexpr std::size_t kMonthDigits = 2;
constexpr std::size_t kDayDigits = 2;

// Blank as isspace reads it in the C locale: the space, and the codes from tab through carriage
// return, which are tab, newline, vertical tab, form feed and carriage return.
bool is_blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// One number of the date as strptime reads "%Y", "%m" or "%d": blanks before it skipped, then one to
// `max_digits` digits, leading zeros optional. Consumes what it read.
std::optional<std::int32_t> take_number(std::string_view& text, std::size_t max_digits) {
    while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
    std::int32_t value = 0;
    std::size_t read = 0;
    // Stops at the digit limit even if more digits follow, so "20201" as a year reads 2020 and
    // leaves "1", which take_separator then rejects.
    while (read < max_digits && read < text.size() && text[read] >= '0' && text[read] <= '9') {
        value = value * 10 + (text[read] - '0');
        ++read;
    }
    // Blanks skipped above stay consumed even when no digit follows, but the caller rejects the
    // whole text in that case anyway.
    if (read == 0) return std::nullopt;
    text.remove_prefix(read);
    return value;
}

bool take_separator(std::string_view& text) {
    if (!text.starts_with('-')) return false;
    text.remove_prefix(1);
    return true;
}

}  // namespace

std::optional<CalendarDate> parse_log_date(std::string_view text) {
    const auto year = take_number(text, kYearDigits);
    if (!year || !take_separator(text)) return std::nullopt;
    const auto month = take_number(text, kMonthDigits);
    if (!month || !take_separator(text)) return std::nullopt;
    const auto day = take_number(text, kDayDigits);
    // Anything left after the day, as in "2020-01-05x", makes the text unreadable.
    if (!day || !text.empty()) return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year{*year},
                                           std::chrono::month{static_cast<unsigned>(*month)},
                                           std::chrono::day{static_cast<unsigned>(*day)}};
    // ok() rejects month 0 or 13 and days past the month's end: 2023-02-29 fails and 2024-02-29
    // passes.
    if (!date.ok()) return std::nullopt;
    return CalendarDate{*year, *month, *day};
}

std::optional<CalendarDate> log_file_date(std::string_view file_name) {
    if (file_name.size() < kLogFilePrefix.size() + kLogFileSuffix.size()) return std::nullopt;
    if (!file_name.starts_with(kLogFilePrefix) || !file_name.ends_with(kLogFileSuffix)) return std::nullopt;
    file_name.remove_prefix(kLogFilePrefix.size());
    file_name.remove_suffix(kLogFileSuffix.size());
    return parse_log_date(file_name);
}

CalendarDate purge_cutoff_date(platform::ClockApi& clock, int days) {
    // With days 14 the instant lies 1,209,600 seconds back; if that reads 2024-03-01 locally, the
    // file of 2024-03-01 stays and the file of 2024-02-29 goes.
    const auto cutoff = clock.now() - days * kSecondsPerDay;
    const auto local = clock.to_local(cutoff);
    return CalendarDate{local.year, local.month, local.day};
}

void purge_old_logs_in(const RetentionPlatform& platform, int days) {
    const CalendarDate cutoff = purge_cutoff_date(platform.clock, days);
    const std::filesystem::path folder = logs_dir_in(platform.data);
    const auto listing = platform.data.files.read_dir(folder);
    // An unreadable folder purges nothing.
    if (!listing) return;
    // A listing that broke off still purges the entries read before the break.
    for (const auto& entry : listing->entries) {
        const auto date = log_file_date(platform::path_to_utf8_lossy(entry.name));
        // The defaulted <=> compares year, then month, then day. A failed removal is ignored and
        // the loop goes on with the next entry.
        if (date && *date < cutoff) (void)platform.data.files.remove_file(folder / entry.name);
    }
}

}  // namespace nivolet::logger
