/*
 * Reads the system figures from /proc files read whole through LinuxFiles and handed to the
 * parsers in proc_readings, and reads the UI languages from the locale variables. A failed read
 * passes on the file error's OS code, or EIO when it has none. Text that does not parse becomes
 * EINVAL.
 */
#include "platform/linux/linux_system_info.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/linux/linux_files.h"
#include "platform/linux/proc_readings.h"

namespace nivolet::platform::linux_binding {
namespace {

// /proc/stat grows with the processors and interrupt lines; a machine of a thousand processors stays far
// below this.
constexpr std::size_t kMaxProcFileBytes = 4 * 1024 * 1024;

OsResult<std::string> read_proc(const char* path) {
    auto text = LinuxFiles().read_file(path, kMaxProcFileBytes);
    if (!text) return std::unexpected(OsError{text.error().os_code.value_or(EIO)});
    return std::move(*text);
}

// An unset variable gives nothing, while a set but empty one gives an empty view, which
// ui_languages_from then skips.
std::optional<std::string_view> env(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string_view(value);
}

}  // namespace

OsResult<SystemTimes> LinuxSystemInfo::get_system_times() {
    const auto text = read_proc("/proc/stat");
    if (!text) return std::unexpected(text.error());
    // The tick rate from sysconf is passed on unchecked here; parse_proc_stat refuses a rate of
    // zero or below.
    const auto times = parse_proc_stat(*text, ::sysconf(_SC_CLK_TCK));
    if (!times) return std::unexpected(OsError{EINVAL});
    return *times;
}

OsResult<std::uint32_t> LinuxSystemInfo::global_memory_status_ex_memory_load() {
    const auto text = read_proc("/proc/meminfo");
    if (!text) return std::unexpected(text.error());
    const auto load = parse_proc_meminfo(*text);
    if (!load) return std::unexpected(OsError{EINVAL});
    return *load;
}

std::uint64_t LinuxSystemInfo::get_tick_count64() {
    const auto text = read_proc("/proc/uptime");
    // Any failure reads as zero milliseconds, as this call has no error result.
    if (!text) return 0;
    return parse_proc_uptime(*text).value_or(0);
}

OsResult<std::vector<std::string>> LinuxSystemInfo::get_user_preferred_ui_languages() {
    return ui_languages_from(env("LANGUAGE"), env("LC_ALL"), env("LC_MESSAGES"), env("LANG"));
}

}  // namespace nivolet::platform::linux_binding
