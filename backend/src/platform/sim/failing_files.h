#pragma once

#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"

namespace nivolet::platform::sim {

enum class FileOp {
    read_file,
    write_file,
    create_new_file,
    append_file,
    replace_file,
    remove_file,
    create_dir_all,
    read_dir,
    move_file
};

// Real files with the failures a test scripts: every call goes to the wrapped binding unless its
// operation has been told to fail.
class FailingFiles final : public FileApi {
public:
    explicit FailingFiles(FileApi& real);

    // Every later call of the operation fails with `error`, touching nothing.
    FailingFiles& fail(FileOp operation, IoError error);
    // Only the next call of the operation fails so; the calls after it go through.
    FailingFiles& fail_next(FileOp operation, IoError error);
    // Every later listing breaks off with `error` after its first `kept` entries.
    FailingFiles& break_listings_after(std::size_t kept, IoError error);
    // Every later write_file stores only the first `kept` bytes and then fails, as a full disk does.
    FailingFiles& fail_writes_after(std::size_t kept, IoError error);
    FailingFiles& heal();
    // The paths given to each call of the operation, in call order.
    std::vector<std::filesystem::path> calls(FileOp operation);

    IoResult<std::string> read_file(const std::filesystem::path& path, std::size_t max_bytes) override;
    IoResult<void> write_file(const std::filesystem::path& path, std::string_view bytes) override;
    IoResult<void> create_new_file(const std::filesystem::path& path, std::string_view bytes) override;
    IoResult<void> append_file(const std::filesystem::path& path, std::string_view bytes) override;
    IoResult<void> replace_file(const std::filesystem::path& from, const std::filesystem::path& to) override;
    IoResult<void> move_file(const std::filesystem::path& from, const std::filesystem::path& to) override;
    IoResult<void> remove_file(const std::filesystem::path& path) override;
    IoResult<void> create_dir_all(const std::filesystem::path& path) override;
    IoResult<DirListing> read_dir(const std::filesystem::path& path) override;

private:
    // Records the call; the scripted failure, if any.
    std::optional<IoError> enter(FileOp operation, const std::filesystem::path& path);

    struct ShortWrite {
        std::size_t kept = 0;
        IoError error;
    };

    struct BrokenListing {
        std::size_t kept = 0;
        IoError error;
    };

    FileApi& real_;
    std::mutex mutex_;
    std::map<FileOp, IoError> failures_;
    std::map<FileOp, IoError> next_failures_;
    std::optional<ShortWrite> short_write_;
    std::optional<BrokenListing> broken_listing_;
    std::map<FileOp, std::vector<std::filesystem::path>> calls_;
};

}  // namespace nivolet::platform::sim
