/*
 * Gives wall, local and steady time from the standard clocks; to_local shifts a Unix-based instant
 * into FILETIME units and lets the system convert it to the local zone.
 */
#include "platform/win32/win32_clock.h"

#include <windows.h>

#include <thread>

namespace nivolet::platform::win32 {
namespace {

// FILETIME counts 100-nanosecond units from 1601-01-01; the Unix epoch lies this many of them later.
constexpr std::int64_t kUnixEpochAsFileTime = 116444736000000000;
using FileTimeUnits = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;

}  // namespace

std::chrono::system_clock::time_point Win32Clock::now() { return std::chrono::system_clock::now(); }

LocalDateTime Win32Clock::to_local(std::chrono::system_clock::time_point instant) {
    // Floor rounds toward earlier, so an instant 50 ns before the Unix epoch gives -1 unit, and
    // one second after it gives 10,000,000 units plus the offset.
    const auto units =
        std::chrono::floor<FileTimeUnits>(instant.time_since_epoch()).count() + kUnixEpochAsFileTime;
    FILETIME file_time{};
    file_time.dwLowDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(units) & 0xFFFFFFFFu);
    file_time.dwHighDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(units) >> 32);
    SYSTEMTIME utc{};
    SYSTEMTIME local{};
    // An instant the system cannot convert yields a zeroed LocalDateTime, with no error to tell it
    // apart from a real reading.
    if (!FileTimeToSystemTime(&file_time, &utc) || !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) {
        return LocalDateTime{};
    }
    return LocalDateTime{
        .year = local.wYear,
        .month = local.wMonth,
        .day = local.wDay,
        .hour = local.wHour,
        .minute = local.wMinute,
        .second = local.wSecond,
        .millisecond = local.wMilliseconds,
    };
}

std::chrono::steady_clock::time_point Win32Clock::monotonic_now() { return std::chrono::steady_clock::now(); }

void Win32Clock::sleep_for(std::chrono::nanoseconds duration) { std::this_thread::sleep_for(duration); }

}  // namespace nivolet::platform::win32
