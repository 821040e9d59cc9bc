#include "platform/linux/openssl_crypto.h"

#include <gtest/gtest.h>

#include <set>

#include "support/sha256_vectors.h"

namespace nivolet::platform::linux_binding {
namespace {

TEST(OpensslCrypto, Sha256MatchesThePublishedVectors) {
    OpensslCrypto crypto;
    for (const auto& vector : testing::sha256_vectors()) {
        const auto digest = crypto.sha256(vector.input);
        ASSERT_TRUE(digest.has_value());
        EXPECT_EQ(testing::hex_of(*digest), vector.digest) << vector.input.size() << " bytes";
    }
}

TEST(OpensslCrypto, RandomBytesDoNotRepeat) {
    OpensslCrypto crypto;
    std::set<std::array<std::uint8_t, 16>> seen;
    for (int i = 0; i < 1000; ++i) {
        std::array<std::uint8_t, 16> bytes{};
        ASSERT_TRUE(crypto.random_bytes(bytes).has_value());
        seen.insert(bytes);
    }
    EXPECT_EQ(seen.size(), 1000u);
}

}  // namespace
}  // namespace nivolet::platform::linux_binding
