#pragma once

#include "platform/files.h"

namespace nivolet::platform::linux_binding {

// POSIX files; failures carry errno.
class LinuxFiles final : public FileApi {
public:
    // O_NONBLOCK, then fstat: a folder fails with EISDIR, any other kind but a regular file with EINVAL,
    // a file larger than `max_bytes` with EFBIG.
    IoResult<std::string> read_file(const std::filesystem::path& path, std::size_t max_bytes) override;
    IoResult<void> write_file(const std::filesystem::path& path, std::string_view bytes) override;
    // O_EXCL | O_NOFOLLOW.
    IoResult<void> create_new_file(const std::filesystem::path& path, std::string_view bytes) override;
    // O_APPEND; a short write is truncated back to where this append began.
    IoResult<void> append_file(const std::filesystem::path& path, std::string_view bytes) override;
    // fsync of the file, rename over the target, fsync of the folder.
    IoResult<void> replace_file(const std::filesystem::path& from, const std::filesystem::path& to) override;
    // renameat2 with RENAME_NOREPLACE (link and unlink where the file system lacks it).
    IoResult<void> move_file(const std::filesystem::path& from, const std::filesystem::path& to) override;
    // unlink: a folder is never removed.
    IoResult<void> remove_file(const std::filesystem::path& path) override;
    IoResult<void> create_dir_all(const std::filesystem::path& path) override;
    IoResult<DirListing> read_dir(const std::filesystem::path& path) override;
};

}  // namespace nivolet::platform::linux_binding
