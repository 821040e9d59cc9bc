/*
 * Reads system-wide CPU times, memory load, uptime ticks and the user's preferred UI language
 * names, returning the last Win32 error when a query fails.
 */
#include "platform/win32/win32_system_info.h"

#include <windows.h>

#include <string_view>

#include "platform/utf.h"

namespace nivolet::platform::win32 {
namespace {

// Joins the two 32-bit halves: high 1 and low 5 give 4294967301.
std::uint64_t as_count(const FILETIME& time) {
    return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

std::unexpected<OsError> last_error() {
    return std::unexpected(OsError{static_cast<std::uint32_t>(GetLastError())});
}

}  // namespace

OsResult<SystemTimes> Win32SystemInfo::get_system_times() {
    FILETIME idle{};
    FILETIME kernel{};
    FILETIME user{};
    if (!GetSystemTimes(&idle, &kernel, &user)) return last_error();
    return SystemTimes{.idle = as_count(idle), .kernel = as_count(kernel), .user = as_count(user)};
}

OsResult<std::uint32_t> Win32SystemInfo::global_memory_status_ex_memory_load() {
    MEMORYSTATUSEX status{};
    // GlobalMemoryStatusEx checks dwLength against the structure size, so it must be set before
    // the call.
    status.dwLength = sizeof(status);
    if (!GlobalMemoryStatusEx(&status)) return last_error();
    return static_cast<std::uint32_t>(status.dwMemoryLoad);
}

std::uint64_t Win32SystemInfo::get_tick_count64() { return GetTickCount64(); }

OsResult<std::vector<std::string>> Win32SystemInfo::get_user_preferred_ui_languages() {
    ULONG count = 0;
    ULONG size = 0;
    // The first call, with no buffer, only reports the size in characters, terminators included.
    if (!GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, nullptr, &size)) return last_error();
    std::wstring buffer(size, L'\0');
    if (!GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, buffer.data(), &size)) return last_error();
    // A list of null-terminated names ended by an empty one.
    std::vector<std::string> names;
    std::wstring_view rest(buffer.data(), size);
    // Example: en-US, NUL, fr-FR, NUL, NUL yields en-US and fr-FR, then stops at the empty name;
    // the npos break covers a last name without its terminator.
    while (!rest.empty() && rest.front() != L'\0') {
        const auto end = rest.find(L'\0');
        const auto name = rest.substr(0, end);
        names.push_back(utf16_to_utf8_lossy(
            std::u16string_view(reinterpret_cast<const char16_t*>(name.data()), name.size())));
        if (end == std::wstring_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return names;
}

}  // namespace nivolet::platform::win32
