#pragma once

#include <optional>
#include <string>
#include <unordered_map>

#include "lib/windows/guarded_table.h"
#include "platform/desktop.h"

namespace nivolet::windows {

// A program's icon as a data URL, or none when it could not be had.
using IconResult = std::optional<std::string>;

// Every answer per path exactly as the page sent it, failures included, for the life of the process.
using IconCache = GuardedTable<std::unordered_map<std::string, IconResult>>;

// The icon of the file at `path`, from the cache or extracted once and then cached. An empty path and a
// broken cache answer none without extracting.
IconResult get_icon(platform::IconApi& icons, IconCache& cache, const std::string& path);

}  // namespace nivolet::windows
