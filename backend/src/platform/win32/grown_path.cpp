/*
 * Reads a path of unknown length through a fill callback, starting at 260 units and doubling while
 * the fill reports a cut path.
 */
#include "platform/win32/grown_path.h"

#include <windows.h>

#include <algorithm>
#include <vector>

namespace nivolet::platform::win32 {

OsResult<std::wstring> read_grown_path(const PathFill& fill) {
    for (std::uint32_t capacity = kFirstPathCapacity;;
         capacity = std::min(capacity * 2, kLongestPathCapacity)) {
        std::vector<wchar_t> buffer(capacity, L'\0');
        const auto length = fill(buffer.data(), capacity);
        if (!length) return std::unexpected(length.error());
        if (*length < capacity) return std::wstring(buffer.data(), *length);
        if (capacity == kLongestPathCapacity) return std::unexpected(OsError{ERROR_INSUFFICIENT_BUFFER});
    }
}

}  // namespace nivolet::platform::win32
