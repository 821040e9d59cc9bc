/*
 * Looks assets up by key in the sorted build-time table, and maps a key's extension to a MIME
 * type.
 */
#include "config/assets.h"

#include <algorithm>
#include <array>
#include <utility>

namespace nivolet::config {

const Asset* AssetProvider::find(std::string_view key) const {
    // A binary search that holds only because the table is sorted by key.
    const auto found = std::lower_bound(table_.begin(), table_.end(), key,
                                        [](const Asset& asset, std::string_view k) { return asset.key < k; });
    // An absent key gives null, not the nearest entry.
    if (found == table_.end() || found->key != key) return nullptr;
    return &*found;
}

std::string_view mime_type_of(std::string_view key) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 12> kTypes{{
        {".html", "text/html; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".json", "application/json"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
        {".ico", "image/x-icon"},
        {".woff2", "font/woff2"},
        {".txt", "text/plain; charset=utf-8"},
        {".webp", "image/webp"},
        {".jpg", "image/jpeg"},
    }};
    const auto slash = key.find_last_of('/');
    const auto dot = key.find_last_of('.');
    // Only a dot after the last slash starts an extension. For example, "/a.b/file" has none and
    // falls through to the generic type.
    if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash)) {
        const auto extension = key.substr(dot);
        for (const auto& [ext, type] : kTypes) {
            // Only the key's letters are lowered, since the table's extensions are already lower
            // case. For example, "/img/Logo.PNG" matches ".png" and gets "image/png".
            if (std::equal(ext.begin(), ext.end(), extension.begin(), extension.end(), [](char a, char b) {
                    return a == (b >= 'A' && b <= 'Z' ? char(b - 'A' + 'a') : b);
                }))
                return type;
        }
    }
    return "application/octet-stream";
}

}  // namespace nivolet::config
