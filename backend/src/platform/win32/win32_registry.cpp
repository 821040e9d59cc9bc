/*
 * Backs RegistryApi with the wide-character registry calls. Each method converts names through
 * wide, turns the integer Hkey into a native HKEY with native and back with ours, and maps any
 * status other than ERROR_SUCCESS to an OsError holding that status. Keys from reg_open_key_ex and
 * reg_create_key_ex are open registry handles that reg_close_key releases.
 */
#include "platform/win32/win32_registry.h"

#include <windows.h>

#include "platform/utf.h"

namespace nivolet::platform::win32 {
namespace {

// Bytes tried on the first query; a larger value costs one more call at the size the system
// reports.
constexpr DWORD kFirstValueCapacity = 256;

// Malformed UTF-8 still yields a name rather than an error; copying 16-bit units into a wstring
// relies on wchar_t being 16 bits, as it is on Windows.
std::wstring wide(const std::string& text) {
    const std::u16string units = utf8_to_utf16_lossy(text);
    return std::wstring(units.begin(), units.end());
}

HKEY native(Hkey key) { return reinterpret_cast<HKEY>(static_cast<std::intptr_t>(key)); }
Hkey ours(HKEY key) { return static_cast<Hkey>(reinterpret_cast<std::intptr_t>(key)); }

// Registry functions return their error code instead of setting GetLastError, so the status itself
// is the error.
std::unexpected<OsError> failed(LSTATUS status) {
    return std::unexpected(OsError{static_cast<std::uint32_t>(status)});
}

}  // namespace

OsResult<Hkey> Win32Registry::reg_open_key_ex(Hkey root, const std::string& sub_key, std::uint32_t access) {
    HKEY opened = nullptr;
    const LSTATUS status = RegOpenKeyExW(native(root), wide(sub_key).c_str(), 0, access, &opened);
    if (status != ERROR_SUCCESS) return failed(status);
    return ours(opened);
}

OsResult<Hkey> Win32Registry::reg_create_key_ex(Hkey root, const std::string& sub_key, std::uint32_t access) {
    HKEY created = nullptr;
    const LSTATUS status = RegCreateKeyExW(native(root), wide(sub_key).c_str(), 0, nullptr,
                                           REG_OPTION_NON_VOLATILE, access, nullptr, &created, nullptr);
    if (status != ERROR_SUCCESS) return failed(status);
    return ours(created);
}

OsResult<RegistryValue> Win32Registry::reg_query_value_ex(Hkey key, const std::string& value_name) {
    const std::wstring name = wide(value_name);
    RegistryValue value;
    DWORD size = kFirstValueCapacity;
    // Example: a 600-byte value fails the 256-byte try with ERROR_MORE_DATA and size 600; the loop
    // resizes and the second call succeeds, and the loop repeats if the value grew again in
    // between.
    for (;;) {
        value.data.resize(size);
        DWORD type = 0;
        const LSTATUS status = RegQueryValueExW(native(key), name.c_str(), nullptr, &type,
                                                reinterpret_cast<BYTE*>(value.data.data()), &size);
        if (status == ERROR_MORE_DATA) continue;  // `size` now holds the room the value needs
        if (status != ERROR_SUCCESS) return failed(status);
        value.type = type;
        // Size now holds the bytes written, so a 40-byte value trims the buffer to 40.
        value.data.resize(size);
        return value;
    }
}

OsResult<void> Win32Registry::reg_set_value_ex(Hkey key, const std::string& value_name,
                                               const RegistryValue& value) {
    const LSTATUS status = RegSetValueExW(native(key), wide(value_name).c_str(), 0, value.type,
                                          reinterpret_cast<const BYTE*>(value.data.data()),
                                          static_cast<DWORD>(value.data.size()));
    if (status != ERROR_SUCCESS) return failed(status);
    return {};
}

OsResult<void> Win32Registry::reg_delete_value(Hkey key, const std::string& value_name) {
    const LSTATUS status = RegDeleteValueW(native(key), wide(value_name).c_str());
    if (status != ERROR_SUCCESS) return failed(status);
    return {};
}

void Win32Registry::reg_close_key(Hkey key) { RegCloseKey(native(key)); }

}  // namespace nivolet::platform::win32
