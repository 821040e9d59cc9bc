/*
 * Turns an error code into system message text, taken from the system table or, for the nt table,
 * from the messages held in ntdll.
 */
#include "platform/win32/win32_messages.h"

#include <windows.h>

#include "platform/win32/local_memory.h"

namespace nivolet::platform::win32 {

std::expected<std::u16string, std::uint32_t> Win32Messages::format_message(std::uint32_t code,
                                                                           MessageTable table) {
    DWORD flags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    HMODULE source = nullptr;
    if (table == MessageTable::nt) {
        source = GetModuleHandleW(L"ntdll.dll");
        flags |= FORMAT_MESSAGE_FROM_HMODULE;
    }
    wchar_t* buffer = nullptr;
    const DWORD length =
        FormatMessageW(flags, source, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    // The system-allocated buffer is released on every return; a null buffer owns nothing.
    const LocalMemory owner(buffer);
    if (length == 0) return std::unexpected(static_cast<std::uint32_t>(GetLastError()));
    // length counts UTF-16 units without the terminator.
    return std::u16string(reinterpret_cast<const char16_t*>(buffer), length);
}

}  // namespace nivolet::platform::win32
