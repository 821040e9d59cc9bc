/*
 * Opens a folder in Explorer: explorer_path finds explorer.exe under the Windows folder,
 * explorer_command_line quotes both paths, and show_folder starts the process without waiting for
 * it.
 */
#include "platform/win32/win32_file_manager.h"

#include <windows.h>

#include "platform/win32/unique_handle.h"

namespace nivolet::platform::win32 {

IoResult<std::filesystem::path> explorer_path() {
    std::wstring folder(MAX_PATH + 1, L'\0');
    for (;;) {
        const UINT length = GetSystemWindowsDirectoryW(folder.data(), static_cast<UINT>(folder.size()));
        if (length == 0) return std::unexpected(IoError::os(static_cast<std::uint32_t>(GetLastError())));
        // On success the call returns the written length; when the buffer is short it returns the
        // size it needs, and the loop regrows the buffer and asks again.
        if (length < folder.size()) {
            folder.resize(length);
            return std::filesystem::path(folder) / L"explorer.exe";
        }
        folder.resize(length + 1);
    }
}

std::wstring explorer_command_line(const std::filesystem::path& explorer,
                                   const std::filesystem::path& folder) {
    // For C:\Windows\explorer.exe and D:\Data the line is "C:\Windows\explorer.exe" "D:\Data",
    // with each path wrapped in double quotes.
    return L"\"" + explorer.native() + L"\" \"" + folder.native() + L"\"";
}

IoResult<void> Win32FileManager::show_folder(const std::filesystem::path& folder) {
    const auto explorer = explorer_path();
    if (!explorer) return std::unexpected(explorer.error());
    std::wstring command_line = explorer_command_line(*explorer, folder);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION started{};
    // Passing the full path as the application name keeps CreateProcessW from searching for the
    // program.
    if (!CreateProcessW(explorer->c_str(), command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &started)) {
        return std::unexpected(IoError::os(static_cast<std::uint32_t>(GetLastError())));
    }
    // Not waited for: both handles go at once.
    const UniqueHandle process(started.hProcess);
    const UniqueHandle thread(started.hThread);
    return {};
}

}  // namespace nivolet::platform::win32
