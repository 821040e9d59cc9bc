/*
 * Tells whether the app data folder lists an entry with exactly the given name; a folder that
 * cannot be read counts as having no entries.
 */
#include "lib/online/data_entries.h"

#include <string>

namespace nivolet::online {

bool data_folder_has_entry(const OnlinePlatform& platform, std::string_view name) {
    const auto listing = platform.files.read_dir(data::app_data_dir(platform.data_folder()));
    if (!listing) return false;
    const std::filesystem::path wanted{std::string(name)};
    for (const auto& entry : listing->entries) {
        if (entry.name == wanted) return true;
    }
    return false;
}

}  // namespace nivolet::online
