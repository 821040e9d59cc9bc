#pragma once

#include <string_view>

#include "lib/online/online_platform.h"

namespace nivolet::online {

// True when the data folder lists an entry of that name, of any kind (markers count by existence only);
// a folder that cannot be listed holds nothing.
bool data_folder_has_entry(const OnlinePlatform& platform, std::string_view name);

}  // namespace nivolet::online
