/*
 * Holds one scripted result each for the roaming, temp and system folders. The setters replace a
 * result and the getters return it, both under one mutex. Until set, each answers the error given
 * as the member's default.
 */
#include "platform/sim/sim_known_folders.h"

namespace nivolet::platform::sim {

SimKnownFolders& SimKnownFolders::set_roaming(OsResult<std::filesystem::path> folder) {
    const std::lock_guard lock(mutex_);
    roaming_ = std::move(folder);
    return *this;
}

SimKnownFolders& SimKnownFolders::set_temp(OsResult<std::filesystem::path> folder) {
    const std::lock_guard lock(mutex_);
    temp_ = std::move(folder);
    return *this;
}

OsResult<std::filesystem::path> SimKnownFolders::roaming_app_data_folder() {
    const std::lock_guard lock(mutex_);
    return roaming_;
}

OsResult<std::filesystem::path> SimKnownFolders::temp_folder() {
    const std::lock_guard lock(mutex_);
    return temp_;
}

SimKnownFolders& SimKnownFolders::set_system(OsResult<std::filesystem::path> folder) {
    const std::lock_guard lock(mutex_);
    system_ = std::move(folder);
    return *this;
}

OsResult<std::filesystem::path> SimKnownFolders::system_folder() {
    const std::lock_guard lock(mutex_);
    return system_;
}

}  // namespace nivolet::platform::sim
