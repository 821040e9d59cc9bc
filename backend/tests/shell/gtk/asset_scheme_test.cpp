/*
 * Tests the GTK asset scheme against a fixture folder built into config::fixture_assets(). Every
 * regular file must appear in the table with its size and be stored compressed.
 * respond_to_asset_path must serve each file's exact bytes with the type from
 * config::mime_type_of. Paths are percent-decoded and matched case-sensitively, "" and "/" map to
 * /index.html, and any other unknown path gets kStatusNotFound with body "Not Found".
 * decompress_asset must refuse truncated data or a wrong recorded size.
 */
#include "shell/gtk/asset_scheme.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>

namespace nivolet::config {
// The fixture folder's table, made by the same build step as the program's own.
std::span<const Asset> fixture_assets();
}  // namespace nivolet::config

namespace nivolet::shell::gtk {
namespace {

// Asset keys begin with '/', which substr(1) strips so the rest joins onto the fixture folder.
std::string fixture(const std::string& key) {
    std::ifstream in(std::filesystem::path(NIVOLET_FIXTURE_DIR) / key.substr(1), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(AssetSchemeTest, EveryFileOfTheFolderIsStoredCompressedAndServedWhole) {
    const config::AssetProvider assets(config::fixture_assets());
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(NIVOLET_FIXTURE_DIR)) {
        if (entry.is_regular_file()) ++files;
    }
    // Only regular files are counted, so the table must hold exactly one entry per file, with
    // folders giving none.
    ASSERT_EQ(assets.all().size(), files);
    for (const auto& asset : assets.all()) {
        const auto expected = fixture(std::string(asset.key));
        EXPECT_EQ(asset.size, expected.size()) << asset.key;
        const auto served = respond_to_asset_path(assets, asset.key);
        EXPECT_EQ(served.status, kStatusOk) << asset.key;
        EXPECT_EQ(served.body, expected) << asset.key;
        EXPECT_EQ(served.content_type, config::mime_type_of(asset.key));
    }
    // Stored as Brotli streams, not as the files' own bytes.
    for (const auto& asset : assets.all()) {
        const std::string stored(asset.compressed.begin(), asset.compressed.end());
        if (asset.size > 0) {
            EXPECT_NE(stored, fixture(std::string(asset.key))) << asset.key;
        }
    }
}

TEST(AssetSchemeTest, PathsAreDecodedAndUnknownOnesGetARealNotFound) {
    const config::AssetProvider assets(config::fixture_assets());
    struct Case {
        std::string path;
        unsigned status;
        std::string key;  // whose content is served
    };
    // Decoding happens before matching: "%2F" becomes '/' and "%6e" becomes 'n'. "/../" is not
    // resolved, a decoded NUL matches no key, and a key in the wrong case is not found.
    for (const auto& [path, status, key] :
         {Case{"/", kStatusOk, "/index.html"}, Case{"", kStatusOk, "/index.html"},
          Case{"/nested/dep.js", kStatusOk, "/nested/dep.js"},
          Case{"/nested%2Fdep.js", kStatusOk, "/nested/dep.js"},
          Case{"/%6eested/style.css", kStatusOk, "/nested/style.css"},
          Case{"/missing.js", kStatusNotFound, ""}, Case{"/nested/", kStatusNotFound, ""},
          Case{"/../index.html", kStatusNotFound, ""}, Case{"/index.html%00", kStatusNotFound, ""},
          Case{"/INDEX.HTML", kStatusNotFound, ""}}) {
        const auto served = respond_to_asset_path(assets, path);
        EXPECT_EQ(served.status, status) << path;
        EXPECT_EQ(served.body, status == kStatusOk ? fixture(key) : std::string("Not Found")) << path;
    }
}

TEST(AssetSchemeTest, DamagedBytesAreNotServed) {
    const auto& original = config::fixture_assets()[0];
    std::vector<std::uint8_t> damaged(original.compressed.begin(), original.compressed.end());
    // Cutting the stream to half its length must make decompression fail.
    damaged.resize(damaged.size() / 2);
    EXPECT_FALSE(decompress_asset({original.key, damaged, original.size}).has_value());
    // Intact bytes with a recorded size one larger must also fail, so the output length has to
    // equal the recorded size.
    EXPECT_FALSE(decompress_asset({original.key, original.compressed, original.size + 1}).has_value());
}

}  // namespace
}  // namespace nivolet::shell::gtk
