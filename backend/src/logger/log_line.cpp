/*
 * Formats one local clock reading into the log line's time prefix, the day string and the daily
 * file name.
 */
#include "logger/log_line.h"

#include <fmt/format.h>

#include "logger/log_retention.h"

namespace nivolet::logger {

std::string format_log_line(const platform::LocalDateTime& reading, std::string_view level,
                            std::string_view message) {
    // Fields are zero-padded to their width but never cut: 9:05:03 and 7 ms with level "info" give
    // "09:05:03.007 [info] message".
    return fmt::format("{:02}:{:02}:{:02}.{:03} [{}] {}", reading.hour, reading.minute, reading.second,
                       reading.millisecond, level, message);
}

std::string format_log_date(const platform::LocalDateTime& reading) {
    return fmt::format("{:04}-{:02}-{:02}", reading.year, reading.month, reading.day);
}

std::string log_file_name(std::string_view date) {
    return fmt::format("{}{}{}", kLogFilePrefix, date, kLogFileSuffix);
}

}  // namespace nivolet::logger
