#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system.h"

// Readings of /proc and of the locale variables, as the Windows figures the rules expect.
namespace nivolet::platform::linux_binding {

// The "cpu" line of /proc/stat, in clock ticks of `ticks_per_second`, as 100-nanosecond counts: idle is
// idle + iowait, kernel is system + irq + softirq + steal plus the idle time (as Windows counts it), user
// is user + nice (guest time is already inside user).
std::optional<SystemTimes> parse_proc_stat(std::string_view text, long ticks_per_second);

// The share of physical memory in use, from MemTotal and MemAvailable of /proc/meminfo, rounded.
std::optional<std::uint32_t> parse_proc_meminfo(std::string_view text);

// The first figure of /proc/uptime (seconds, with a fraction) in whole milliseconds.
std::optional<std::uint64_t> parse_proc_uptime(std::string_view text);

// Language names, preferred first, from LANGUAGE (a colon-separated list) or else the first of LC_ALL,
// LC_MESSAGES and LANG that is set: "ko_KR.UTF-8" becomes "ko-KR"; "C" and "POSIX" name no language.
std::vector<std::string> ui_languages_from(std::optional<std::string_view> language,
                                           std::optional<std::string_view> lc_all,
                                           std::optional<std::string_view> lc_messages,
                                           std::optional<std::string_view> lang);

}  // namespace nivolet::platform::linux_binding
