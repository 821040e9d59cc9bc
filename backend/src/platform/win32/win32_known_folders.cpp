/*
 * Finds the roaming application-data, temporary and system folders. The first comes from
 * SHGetKnownFolderPath; the other two come from calls that report the size they need, which the
 * loops use to grow their buffer.
 */
#include "platform/win32/win32_known_folders.h"

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include <string>

namespace nivolet::platform::win32 {

OsResult<std::filesystem::path> Win32KnownFolders::roaming_app_data_folder() {
    PWSTR folder = nullptr;
    const HRESULT result = SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &folder);
    // The buffer is the caller's on both outcomes.
    std::filesystem::path path;
    if (SUCCEEDED(result) && folder != nullptr) path = std::filesystem::path(std::wstring(folder));
    // Freed on success and on failure alike; CoTaskMemFree accepts null.
    CoTaskMemFree(folder);
    // The failing HRESULT itself becomes the OsError code.
    if (FAILED(result)) return std::unexpected(OsError{static_cast<std::uint32_t>(result)});
    return path;
}

OsResult<std::filesystem::path> Win32KnownFolders::temp_folder() {
    std::wstring buffer(MAX_PATH + 1, L'\0');
    for (;;) {
        const DWORD length = GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
        if (length == 0) return std::unexpected(OsError{static_cast<std::uint32_t>(GetLastError())});
        if (length < buffer.size()) {
            buffer.resize(length);
            return std::filesystem::path(buffer);
        }
        // A buffer that is too small gets back the needed size including the terminator; regrowing
        // to that plus one makes the next call fit.
        buffer.resize(length + 1);
    }
}

OsResult<std::filesystem::path> Win32KnownFolders::system_folder() {
    std::wstring buffer(MAX_PATH + 1, L'\0');
    for (;;) {
        const UINT length = GetSystemDirectoryW(buffer.data(), static_cast<UINT>(buffer.size()));
        if (length == 0) return std::unexpected(OsError{static_cast<std::uint32_t>(GetLastError())});
        if (length < buffer.size()) {
            buffer.resize(length);
            return std::filesystem::path(buffer);
        }
        buffer.resize(length + 1);
    }
}

}  // namespace nivolet::platform::win32
