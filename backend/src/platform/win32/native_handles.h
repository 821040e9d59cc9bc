#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/os_error.h"
#include "platform/types.h"
#include "platform/utf.h"

// Our handle integers and texts to and from what the Win32 calls take.
namespace nivolet::platform::win32 {

template <class Native>
Native to_native(std::int64_t handle) {
    return reinterpret_cast<Native>(static_cast<std::intptr_t>(handle));
}

template <class Native>
std::int64_t from_native(Native handle) {
    return static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(handle));
}

inline OsError last_error() { return OsError{static_cast<std::uint32_t>(GetLastError())}; }

// UTF-8 to a NUL-terminated wide string (wchar_t is UTF-16 on Windows).
inline std::wstring wide(std::string_view text) {
    const std::u16string units = utf8_to_utf16_lossy(text);
    return std::wstring(units.begin(), units.end());
}

inline std::string narrow(const wchar_t* units, std::size_t count) {
    return utf16_to_utf8_lossy(std::u16string_view(reinterpret_cast<const char16_t*>(units), count));
}

inline RECT to_native_rect(const Rect& rect) { return RECT{rect.left, rect.top, rect.right, rect.bottom}; }
inline Rect from_native_rect(const RECT& rect) {
    return Rect{static_cast<std::int32_t>(rect.left), static_cast<std::int32_t>(rect.top),
                static_cast<std::int32_t>(rect.right), static_cast<std::int32_t>(rect.bottom)};
}

}  // namespace nivolet::platform::win32
