/*
 * Records each folder passed to `show_folder` in call order. Once `fail` scripts an error, every
 * later call returns it and records nothing.
 */
#include "platform/sim/sim_file_manager.h"

namespace nivolet::platform::sim {

SimFileManager& SimFileManager::fail(IoError error) {
    const std::lock_guard lock(mutex_);
    failure_ = std::move(error);
    return *this;
}

std::vector<std::filesystem::path> SimFileManager::shown() {
    const std::lock_guard lock(mutex_);
    return shown_;
}

IoResult<void> SimFileManager::show_folder(const std::filesystem::path& folder) {
    const std::lock_guard lock(mutex_);
    if (failure_) return std::unexpected(*failure_);
    shown_.push_back(folder);
    return {};
}

}  // namespace nivolet::platform::sim
