#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/system.h"

namespace nivolet::platform::sim {

// Records the folders it is asked to show; fails as the test scripts.
class SimFileManager final : public FileManagerApi {
public:
    SimFileManager& fail(IoError error);
    std::vector<std::filesystem::path> shown();

    IoResult<void> show_folder(const std::filesystem::path& folder) override;

private:
    std::mutex mutex_;
    std::optional<IoError> failure_;
    std::vector<std::filesystem::path> shown_;
};

}  // namespace nivolet::platform::sim
