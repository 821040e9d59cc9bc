#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os_error.h"

// Files and folders. Failures carry the operating system's code so that the I/O error text can be formed.
namespace nivolet::platform {

struct DirEntry {
    std::filesystem::path name;  // the entry's file name only
    // How long ago the entry was last written, by the system's clock (zero for a time ahead of it);
    // absent when that cannot be read.
    std::optional<std::chrono::seconds> written_ago;
};

// A folder's entries in the order the system lists them. A listing that breaks off part way keeps the
// entries read before the break, with the error that broke it.
struct DirListing {
    std::vector<DirEntry> entries;
    std::optional<IoError> broken_off;
};

class FileApi {
public:
    virtual ~FileApi() = default;

    // Reads the whole of a regular file of at most `max_bytes` (sharing read, write and delete with other
    // openers). The file is opened without waiting, so a pipe or device of that name is never waited on
    // or read: anything but a regular file fails, and so does a file larger than `max_bytes`, which is
    // never read whole.
    [[nodiscard]] virtual IoResult<std::string> read_file(const std::filesystem::path& path,
                                                          std::size_t max_bytes) = 0;
    // Creates or truncates the file and writes all bytes in place.
    [[nodiscard]] virtual IoResult<void> write_file(const std::filesystem::path& path,
                                                    std::string_view bytes) = 0;
    // Creates a new file and writes all bytes; fails when anything of that name exists already, a link
    // included, which is never followed.
    [[nodiscard]] virtual IoResult<void> create_new_file(const std::filesystem::path& path,
                                                         std::string_view bytes) = 0;
    // Appends the bytes, creating the file when missing (sharing read, write and delete). A binding whose
    // writes can be cut short (a full disk) takes the part written off the file again, so a failed append
    // leaves the file as it was.
    [[nodiscard]] virtual IoResult<void> append_file(const std::filesystem::path& path,
                                                     std::string_view bytes) = 0;
    // Moves `from` over `to`, replacing it, with the data on disk before the call returns.
    [[nodiscard]] virtual IoResult<void> replace_file(const std::filesystem::path& from,
                                                      const std::filesystem::path& to) = 0;
    // Gives the entry `from` (of any kind) the name `to` in the same folder; fails when anything of that
    // name exists already, which is never replaced.
    [[nodiscard]] virtual IoResult<void> move_file(const std::filesystem::path& from,
                                                   const std::filesystem::path& to) = 0;
    [[nodiscard]] virtual IoResult<void> remove_file(const std::filesystem::path& path) = 0;
    // Creates the folder and every missing parent; an existing folder is success.
    [[nodiscard]] virtual IoResult<void> create_dir_all(const std::filesystem::path& path) = 0;
    // Fails only when the folder cannot be listed at all.
    [[nodiscard]] virtual IoResult<DirListing> read_dir(const std::filesystem::path& path) = 0;
};

}  // namespace nivolet::platform
