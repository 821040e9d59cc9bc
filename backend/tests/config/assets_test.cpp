/*
 * Tests the asset lookup. mime_type_of picks a content type from a key's last extension, ignoring
 * case, and falls back to application/octet-stream. AssetProvider::find must return the entry for
 * each exact key in a sorted table and nullptr for anything else.
 */
#include "config/assets.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "support/case_name.h"

namespace nivolet::config {
namespace {

struct MimeCase {
    std::string key;
    std::string type;
};

// Lets gtest print a failing case by its key alone.
void PrintTo(const MimeCase& c, std::ostream* os) { *os << c.key; }

class MimeTypeTest : public ::testing::TestWithParam<MimeCase> {};

TEST_P(MimeTypeTest, FollowsTheExtension) { EXPECT_EQ(mime_type_of(GetParam().key), GetParam().type); }

// A dot in a folder name is not an extension, and an unknown last extension such as .gz gets the
// fallback. Test names are built from each case's index and key.
INSTANTIATE_TEST_SUITE_P(Cases, MimeTypeTest,
                         ::testing::Values(MimeCase{"/index.html", "text/html; charset=utf-8"},
                                           MimeCase{"/styles.css", "text/css; charset=utf-8"},
                                           MimeCase{"/main.js", "text/javascript; charset=utf-8"},
                                           MimeCase{"/MAIN.JS", "text/javascript; charset=utf-8"},
                                           MimeCase{"/assets/logo.svg", "image/svg+xml"},
                                           MimeCase{"/data.json", "application/json"},
                                           MimeCase{"/assets.d/readme", "application/octet-stream"},
                                           MimeCase{"/archive.tar.gz", "application/octet-stream"},
                                           MimeCase{"/noextension", "application/octet-stream"}),
                         [](const auto& info) { return testing::case_name(info.index, info.param.key); });

TEST(AssetProviderTest, FindsEveryKeyOfASortedTableAndNothingElse) {
    // One shared byte serves as every asset's contents; only keys and sizes are compared.
    static constexpr std::array<std::uint8_t, 1> kByte{0};
    // Keys are given in ascending order, and the distinct sizes let each found entry be told
    // apart.
    const std::array<Asset, 3> table{
        {{"/a.js", kByte, 1}, {"/index.html", kByte, 2}, {"/z/b.css", kByte, 3}}};
    const AssetProvider assets(table);
    for (const auto& asset : table) {
        const auto* found = assets.find(asset.key);
        ASSERT_NE(found, nullptr) << asset.key;
        EXPECT_EQ(found->size, asset.size);
    }
    // The misses cover the empty key, prefixes, a case change, a missing leading slash, and keys
    // that sort before, between and after the table's entries.
    for (const auto* missing : {"", "/", "a.js", "/A.js", "/index.htm", "/z", "/zz"}) {
        EXPECT_EQ(assets.find(missing), nullptr) << missing;
    }
}

}  // namespace
}  // namespace nivolet::config
