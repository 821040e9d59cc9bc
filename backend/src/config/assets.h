#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace nivolet::config {

// One embedded front-end file: its key (its path below the front-end folder with a leading "/"), its
// bytes compressed with Brotli, and its size once decompressed.
struct Asset {
    std::string_view key;
    std::span<const std::uint8_t> compressed;
    std::size_t size = 0;
};

// The embedded assets with their lookup, made from the build-time table (sorted by key).
class AssetProvider {
public:
    AssetProvider() = default;
    explicit AssetProvider(std::span<const Asset> table) : table_(table) {}

    const Asset* find(std::string_view key) const;
    std::span<const Asset> all() const { return table_; }

private:
    std::span<const Asset> table_;
};

// The MIME type a page gets for an asset, from the key's extension.
std::string_view mime_type_of(std::string_view key);

}  // namespace nivolet::config
