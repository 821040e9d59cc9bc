#pragma once

#include "platform/files.h"

namespace nivolet::platform::linux_binding {

// POSIX files; failures carry errno.
class LinuxFiles final : public FileApi {
public:
    IoResult<std::string> read_file(const std::filesystem::path& path) override;
    IoResult<void> write_file(const std::filesystem::path& path, std::string_view bytes) override;
    // O_EXCL | O_NOFOLLOW.
    IoResult<void> create_new_file(const std::filesystem::path& path, std::string_view bytes) override;
    // O_APPEND; a short write is truncated back to where this append began.
    IoResult<void> append_file(const std::filesystem::path& path, std::string_view bytes) override;
    // fsync of the file, rename over the target, fsync of the folder.
    IoResult<void> replace_file(const std::filesystem::path& from, const std::filesystem::path& to) override;
    // unlink: a folder is never removed.
    IoResult<void> remove_file(const std::filesystem::path& path) override;
    IoResult<void> create_dir_all(const std::filesystem::path& path) override;
    IoResult<DirListing> read_dir(const std::filesystem::path& path) override;
};

}  // namespace nivolet::platform::linux_binding
