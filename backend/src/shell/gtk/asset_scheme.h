#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "config/assets.h"

typedef struct _WebKitURISchemeRequest WebKitURISchemeRequest;

namespace nivolet::shell::gtk {

inline constexpr unsigned kStatusOk = 200;
inline constexpr unsigned kStatusNotFound = 404;

struct AssetResponse {
    unsigned status = kStatusNotFound;
    std::string content_type;
    std::string body;
};

// The asset's bytes as the page gets them; nothing when the stored bytes do not decompress whole.
std::optional<std::string> decompress_asset(const config::Asset& asset);

// What a request for `path` (as the address carries it, percent-encoded) is answered with: the asset
// decompressed with its MIME type, or a real 404 ("/" asks for "/index.html").
AssetResponse respond_to_asset_path(const config::AssetProvider& assets, std::string_view path);

// Answers one request of our scheme.
void serve_asset_request(const config::AssetProvider& assets, WebKitURISchemeRequest* request);

}  // namespace nivolet::shell::gtk
