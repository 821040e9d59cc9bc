#pragma once

#include "platform/files.h"

namespace nivolet::platform::win32 {

// Files through CreateFileW and friends; failures carry GetLastError().
class Win32Files final : public FileApi {
public:
    // Only a file on disk (GetFileType), else ERROR_BAD_FILE_TYPE; one larger than `max_bytes` fails with
    // ERROR_FILE_TOO_LARGE.
    IoResult<std::string> read_file(const std::filesystem::path& path, std::size_t max_bytes) override;
    IoResult<void> write_file(const std::filesystem::path& path, std::string_view bytes) override;
    // CREATE_NEW: an existing file or link of that name is an error.
    IoResult<void> create_new_file(const std::filesystem::path& path, std::string_view bytes) override;
    IoResult<void> append_file(const std::filesystem::path& path, std::string_view bytes) override;
    // MoveFileExW with MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH.
    IoResult<void> replace_file(const std::filesystem::path& from, const std::filesystem::path& to) override;
    // MoveFileExW without MOVEFILE_REPLACE_EXISTING.
    IoResult<void> move_file(const std::filesystem::path& from, const std::filesystem::path& to) override;
    // DeleteFileW: a folder is never removed.
    IoResult<void> remove_file(const std::filesystem::path& path) override;
    IoResult<void> create_dir_all(const std::filesystem::path& path) override;
    IoResult<DirListing> read_dir(const std::filesystem::path& path) override;
};

}  // namespace nivolet::platform::win32
