#pragma once

#include <string>
#include <string_view>

#include "platform/clock.h"

// The log line and the log file, from one local reading of the clock.
namespace nivolet::logger {

// "HH:MM:SS.mmm [LEVEL] message": level and message exactly as given, no trimming or escaping.
std::string format_log_line(const platform::LocalDateTime& reading, std::string_view level,
                            std::string_view message);

// "YYYY-MM-DD", the day that chooses the file.
std::string format_log_date(const platform::LocalDateTime& reading);

// "nivolet-YYYY-MM-DD.log".
std::string log_file_name(std::string_view date);

}  // namespace nivolet::logger
