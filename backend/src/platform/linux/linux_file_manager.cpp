/*
 * Shows a folder by starting xdg-open on it, detached from this process.
 */
#include "platform/linux/linux_file_manager.h"

#include "platform/linux/child_process.h"

namespace nivolet::platform::linux_binding {

IoResult<void> LinuxFileManager::show_folder(const std::filesystem::path& folder) {
    return spawn_detached("xdg-open", {folder.string()});
}

}  // namespace nivolet::platform::linux_binding
