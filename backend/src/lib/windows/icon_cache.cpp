#include "lib/windows/icon_cache.h"

#include "lib/windows/icon_extraction.h"

namespace nivolet::windows {

IconResult get_icon(platform::IconApi& icons, IconCache& cache, const std::string& path) {
    if (path.empty()) return std::nullopt;
    std::optional<IconResult> cached;
    const bool usable = cache.with_lock([&](auto& table) {
        if (const auto found = table.find(path); found != table.end()) cached = found->second;
    });
    if (!usable) return std::nullopt;
    if (cached) return *cached;

    // The lock is not held while the shell and the encoder work.
    IconResult result = extract_icon(icons, path);
    cache.with_lock([&](auto& table) { table.insert_or_assign(path, result); });
    return result;
}

}  // namespace nivolet::windows
