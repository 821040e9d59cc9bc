#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "platform/files.h"
#include "platform/writable_file.h"

namespace nivolet::fuzz {

// Files and folders in memory, so that every input starts from the same empty disk and runs fast.
// Failures carry the codes a POSIX system gives. Callable from any thread (the log writer's included).
class MemoryFiles final : public platform::FileApi, public platform::WritableFileApi {
public:
    std::optional<std::string> contents(const std::filesystem::path& path);

    platform::IoResult<std::string> read_file(const std::filesystem::path& path,
                                              std::size_t max_bytes) override;
    platform::IoResult<void> write_file(const std::filesystem::path& path, std::string_view bytes) override;
    platform::IoResult<void> create_new_file(const std::filesystem::path& path,
                                             std::string_view bytes) override;
    platform::IoResult<void> append_file(const std::filesystem::path& path, std::string_view bytes) override;
    platform::IoResult<void> replace_file(const std::filesystem::path& from,
                                          const std::filesystem::path& to) override;
    platform::IoResult<void> move_file(const std::filesystem::path& from,
                                       const std::filesystem::path& to) override;
    platform::IoResult<void> remove_file(const std::filesystem::path& path) override;
    platform::IoResult<void> create_dir_all(const std::filesystem::path& path) override;
    platform::IoResult<platform::DirListing> read_dir(const std::filesystem::path& path) override;
    // What is written after the file was moved or removed reaches no name.
    platform::IoResult<std::unique_ptr<platform::WritableFile>> create_writable_file(
        const std::filesystem::path& path) override;

private:
    // Whether a file may be made at the path: its folder exists and no folder has its name.
    std::optional<platform::IoError> cannot_hold_file(const std::string& key) const;

    std::mutex mutex_;
    std::map<std::string, std::string> files_;  // by normalised path
    std::set<std::string> folders_{"/"};
};

}  // namespace nivolet::fuzz
