#pragma once

#include <string>
#include <string_view>

#include "common/data/data_folder.h"

// "registered.json", the durable copy of the registered list. Its content is the pages' business: it is
// kept as opaque text, never parsed or changed.
namespace nivolet::data {

inline constexpr std::string_view kRegisteredFileName = "registered.json";
// The largest registered list read. It is the user's own list, which may have grown long: ten thousand
// programs take about a megabyte, and the pages' web storage keeps no more than about five. A larger file
// is not one the pages wrote, and reads as unreadable rather than filling the memory.
inline constexpr std::size_t kMaxRegisteredFileBytes = 4 * 1024 * 1024;

// The file's text unchanged, or the empty text when it is missing, unreadable or not valid UTF-8.
std::string get_registered(const DataFolderPlatform& platform);

// Whether the pages can read the text as a registered list: UTF-8 without a byte-order mark, holding one
// JSON array.
bool is_readable_list(std::string_view text);

// Replaces the file with exactly these bytes. A file there that the pages cannot read (or no regular file,
// or one too large to read) is first moved to "registered.unreadable-N.json" in the data folder, N one
// past the highest such name there, and a WARN line says so; a file that cannot be moved stops the save.
[[nodiscard]] platform::IoResult<void> set_registered(const DataFolderPlatform& platform,
                                                      std::string_view data);

}  // namespace nivolet::data
