#pragma once

#include <string>

#include "platform/system.h"

namespace nivolet::platform::win32 {

// Shows a folder in Explorer, started by its full path in the Windows folder (never found through the
// search path, so no program of the current folder can stand in for it).
class Win32FileManager final : public FileManagerApi {
public:
    IoResult<void> show_folder(const std::filesystem::path& folder) override;
};

// Explorer's path in the Windows folder.
[[nodiscard]] IoResult<std::filesystem::path> explorer_path();
// The command line: the program and the folder, each quoted as one argument.
std::wstring explorer_command_line(const std::filesystem::path& explorer,
                                   const std::filesystem::path& folder);

}  // namespace nivolet::platform::win32
