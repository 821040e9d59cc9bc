#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/os_error.h"

namespace nivolet::platform::win32 {

inline constexpr std::uint32_t kFirstPathCapacity = 260;       // MAX_PATH
inline constexpr std::uint32_t kLongestPathCapacity = 32'768;  // 32,767 characters and the terminator

// Writes the path into a buffer of `capacity` units as GetModuleFileNameW does: a path that does not fit
// is cut to the capacity, and the answer is then the capacity itself.
using PathFill = std::function<OsResult<std::uint32_t>(wchar_t* buffer, std::uint32_t capacity)>;

// The whole path, the buffer doubled (the last step only up to the longest path the system has) until
// what was written is shorter than the buffer.
OsResult<std::wstring> read_grown_path(const PathFill& fill);

}  // namespace nivolet::platform::win32
