/*
 * Turns the text of /proc/stat, /proc/meminfo and /proc/uptime into the Windows figures, and turns
 * locale variables into language names. Each parser reads only the fields it needs with stream
 * extraction. It answers nothing when those fields are missing or out of range, and leaves the
 * error code to its caller.
 */
#include "platform/linux/proc_readings.h"

#include <charconv>
#include <cmath>
#include <sstream>

namespace nivolet::platform::linux_binding {
namespace {

constexpr std::uint64_t kFileTimeUnitsPerSecond = 10'000'000;
constexpr double kMillisecondsPerSecond = 1000.0;

// Finds the first line that begins with key followed at once by a colon, so a longer key that
// starts with it does not match. It reads the number after the colon and leaves the kB unit
// unread. A matching line with no number gives nothing, and later lines are not tried.
std::optional<std::uint64_t> meminfo_kib(std::string_view text, std::string_view key) {
    std::istringstream lines{std::string(text)};
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.starts_with(key) || line.size() <= key.size() || line[key.size()] != ':') continue;
        std::istringstream fields(line.substr(key.size() + 1));
        std::uint64_t value = 0;
        if (fields >> value) return value;
        return std::nullopt;
    }
    return std::nullopt;
}

// "ko_KR.UTF-8@euro" -> "ko-KR"; absent for the locales that name no language.
std::optional<std::string> language_name(std::string_view locale) {
    // Everything from the first '.' or '@' is dropped: "en_US.UTF-8" becomes "en_US", then "en-US"
    // below.
    locale = locale.substr(0, locale.find_first_of(".@"));
    if (locale.empty() || locale == "C" || locale == "POSIX") return std::nullopt;
    std::string name(locale);
    for (char& c : name) {
        if (c == '_') c = '-';
    }
    return name;
}

}  // namespace

std::optional<SystemTimes> parse_proc_stat(std::string_view text, long ticks_per_second) {
    if (ticks_per_second <= 0 || !text.starts_with("cpu ")) return std::nullopt;
    // Only the first line is read, the total over all processors; the per-processor lines after it
    // are ignored.
    std::istringstream fields{std::string(text.substr(0, text.find('\n')).substr(4))};
    std::uint64_t user = 0, nice = 0, system = 0, idle = 0, iowait = 0, irq = 0, softirq = 0, steal = 0;
    if (!(fields >> user >> nice >> system >> idle)) return std::nullopt;
    // Older kernels stop after the first four.
    fields >> iowait >> irq >> softirq >> steal;
    // Ticks convert by an integer factor: at 100 ticks per second each tick is 100000 units of 100
    // ns, so 250 idle ticks give 25000000.
    const std::uint64_t scale = kFileTimeUnitsPerSecond / static_cast<std::uint64_t>(ticks_per_second);
    const std::uint64_t idle_ticks = idle + iowait;
    return SystemTimes{
        .idle = idle_ticks * scale,
        .kernel = (system + irq + softirq + steal + idle_ticks) * scale,
        .user = (user + nice) * scale,
    };
}

std::optional<std::uint32_t> parse_proc_meminfo(std::string_view text) {
    const auto total = meminfo_kib(text, "MemTotal");
    const auto available = meminfo_kib(text, "MemAvailable");
    if (!total || !available || *total == 0 || *available > *total) return std::nullopt;
    // Worked case: MemTotal 8000000 and MemAvailable 2000000 give 0.75, which rounds to 75.
    const double used = static_cast<double>(*total - *available) / static_cast<double>(*total);
    return static_cast<std::uint32_t>(std::lround(used * 100.0));
}

std::optional<std::uint64_t> parse_proc_uptime(std::string_view text) {
    std::istringstream fields{std::string(text)};
    double seconds = 0;
    if (!(fields >> seconds) || seconds < 0) return std::nullopt;
    // Anything below a millisecond is cut off: 123.5 seconds gives 123500.
    return static_cast<std::uint64_t>(seconds * kMillisecondsPerSecond);
}

std::vector<std::string> ui_languages_from(std::optional<std::string_view> language,
                                           std::optional<std::string_view> lc_all,
                                           std::optional<std::string_view> lc_messages,
                                           std::optional<std::string_view> lang) {
    std::vector<std::string> names;
    if (language && !language->empty()) {
        std::string_view rest = *language;
        // Each colon-separated entry is tried, and an entry that names no language is skipped,
        // such as "C" or an empty entry between two colons.
        while (!rest.empty()) {
            const auto colon = rest.find(':');
            if (auto name = language_name(rest.substr(0, colon))) names.push_back(std::move(*name));
            if (colon == std::string_view::npos) break;
            rest.remove_prefix(colon + 1);
        }
        // A LANGUAGE that holds only such entries falls through to the other variables.
        if (!names.empty()) return names;
    }
    // Only the first set, non-empty variable counts, even when it names no language: LC_ALL=C with
    // LANG=de_DE gives an empty list.
    for (const auto& locale : {lc_all, lc_messages, lang}) {
        if (!locale || locale->empty()) continue;
        if (auto name = language_name(*locale)) names.push_back(std::move(*name));
        return names;
    }
    return names;
}

}  // namespace nivolet::platform::linux_binding
