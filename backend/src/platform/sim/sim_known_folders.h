#pragma once

#include <filesystem>
#include <mutex>

#include "platform/system.h"

namespace nivolet::platform::sim {

// Known folders the test points at (normally a temporary folder), or makes unavailable.
class SimKnownFolders final : public KnownFolderApi {
public:
    SimKnownFolders& set_roaming(OsResult<std::filesystem::path> folder);
    SimKnownFolders& set_temp(OsResult<std::filesystem::path> folder);
    SimKnownFolders& set_system(OsResult<std::filesystem::path> folder);

    OsResult<std::filesystem::path> roaming_app_data_folder() override;
    OsResult<std::filesystem::path> temp_folder() override;
    OsResult<std::filesystem::path> system_folder() override;

private:
    // E_INVALIDARG, what SHGetKnownFolderPath answers for a folder the system does not have.
    static constexpr std::uint32_t kNoFolderHresult = 0x80070057;

    std::mutex mutex_;
    OsResult<std::filesystem::path> roaming_ = std::unexpected(OsError{kNoFolderHresult});
    OsResult<std::filesystem::path> temp_ = std::unexpected(OsError{kNoFolderHresult});
    OsResult<std::filesystem::path> system_ = std::unexpected(OsError{kNoFolderHresult});
};

}  // namespace nivolet::platform::sim
