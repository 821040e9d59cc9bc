#pragma once

#include "platform/files.h"

namespace nivolet::shell::linux_desktop {

// Files and folders through POSIX calls, failures carrying errno: what the shell's own services (the
// window-state file, the autostart entry) use on Linux.
class PosixFiles final : public platform::FileApi {
public:
    platform::IoResult<std::string> read_file(const std::filesystem::path& path) override;
    platform::IoResult<void> write_file(const std::filesystem::path& path, std::string_view bytes) override;
    platform::IoResult<void> append_file(const std::filesystem::path& path, std::string_view bytes) override;
    platform::IoResult<void> replace_file(const std::filesystem::path& from,
                                          const std::filesystem::path& to) override;
    platform::IoResult<void> remove_file(const std::filesystem::path& path) override;
    platform::IoResult<void> create_dir_all(const std::filesystem::path& path) override;
    platform::IoResult<std::vector<platform::DirEntry>> read_dir(const std::filesystem::path& path) override;
};

}  // namespace nivolet::shell::linux_desktop
