#include "logger/log_retention.h"

#include <chrono>

#include "logger/log_writer.h"
#include "platform/utf.h"

namespace nivolet::logger {
namespace {

constexpr std::chrono::seconds kSecondsPerDay{86'400};

std::optional<std::int32_t> digits(std::string_view text) {
    std::int32_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

std::optional<CalendarDate> parse_log_date(std::string_view text) {
    // YYYY-MM-DD
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    const auto year = digits(text.substr(0, 4));
    const auto month = digits(text.substr(5, 2));
    const auto day = digits(text.substr(8, 2));
    if (!year || !month || !day) return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year{*year},
                                           std::chrono::month{static_cast<unsigned>(*month)},
                                           std::chrono::day{static_cast<unsigned>(*day)}};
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
    const auto cutoff = clock.now() - days * kSecondsPerDay;
    const auto local = clock.to_local(cutoff);
    return CalendarDate{local.year, local.month, local.day};
}

void purge_old_logs_in(const RetentionPlatform& platform, int days) {
    const CalendarDate cutoff = purge_cutoff_date(platform.clock, days);
    const std::filesystem::path folder = logs_dir_in(platform.data);
    const auto entries = platform.data.files.read_dir(folder);
    if (!entries) return;
    for (const auto& entry : *entries) {
        const auto date = log_file_date(platform::path_to_utf8_lossy(entry.name));
        if (date && *date < cutoff) (void)platform.data.files.remove_file(folder / entry.name);
    }
}

}  // namespace nivolet::logger
