/*
 * Finds the back end's data folder below the roaming application-data folder and creates it on
 * each call.
 */
#include "common/data/data_folder.h"

#include "config/identity.h"
#include "platform/utf.h"

namespace nivolet::data {

std::filesystem::path app_data_dir(const DataFolderPlatform& platform) {
    const auto roaming = platform.folders.roaming_app_data_folder();
    // If the known folder cannot be found, "." is relative to the process's working directory.
    const std::filesystem::path base = roaming ? *roaming : std::filesystem::path(".");
    std::filesystem::path folder = base / platform::path_from_utf8(config::kBundleIdentifier);
    (void)platform.files.create_dir_all(folder);
    return folder;
}

}  // namespace nivolet::data
