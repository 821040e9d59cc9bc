#pragma once

#include <string>
#include <string_view>

#include "common/data/data_folder.h"

// "registered.json", the durable copy of the registered list. Its content is the pages' business: it is
// kept as opaque text, never parsed or changed.
namespace nivolet::data {

inline constexpr std::string_view kRegisteredFileName = "registered.json";

// The file's text unchanged, or the empty text when it is missing, unreadable or not valid UTF-8.
std::string get_registered(const DataFolderPlatform& platform);

// Replaces the file with exactly these bytes.
[[nodiscard]] platform::IoResult<void> set_registered(const DataFolderPlatform& platform,
                                                      std::string_view data);

}  // namespace nivolet::data
