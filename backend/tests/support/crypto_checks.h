/*
 * Shared checks that each binding of platform::CryptoApi must pass. They compare SHA-256 results,
 * both in one call and as a stream fed in pieces, against the digests listed by sha256_vectors.
 * They also draw random bytes and require that no draw repeats.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <set>
#include <string_view>

#include "platform/crypto.h"
#include "support/sha256_vectors.h"

// What every binding of the crypto seam must give, checked the same way for each.
namespace nivolet::testing {

// Hashes each input in one call and compares its hex form with the listed digest.
inline void expect_published_sha256_digests(platform::CryptoApi& crypto) {
    for (const auto& vector : sha256_vectors()) {
        const auto digest = crypto.sha256(vector.input);
        ASSERT_TRUE(digest.has_value());
        EXPECT_EQ(hex_of(*digest), vector.digest) << vector.input.size() << " bytes";
    }
}

// The same digests when the bytes come piece by piece, pieces of nothing included.
inline void expect_published_sha256_digests_piecewise(platform::CryptoApi& crypto) {
    // A piece of 3 bytes splits the 64-byte SHA-256 block, a piece of 64 lines up with it, and
    // 65536 passes most inputs in one update.
    for (const std::size_t piece : {std::size_t{3}, std::size_t{64}, std::size_t{65536}}) {
        for (const auto& vector : sha256_vectors()) {
            auto stream = crypto.begin_sha256();
            ASSERT_TRUE(stream.has_value());
            // An empty update before any data must be accepted and must not change the digest.
            ASSERT_TRUE((*stream)->update({}).has_value());
            std::string_view rest = vector.input;
            while (!rest.empty()) {
                ASSERT_TRUE((*stream)->update(rest.substr(0, piece)).has_value());
                // The last piece may be shorter than piece; min stops remove_prefix from going
                // past the end.
                rest.remove_prefix(std::min(piece, rest.size()));
            }
            const auto digest = (*stream)->finish();
            ASSERT_TRUE(digest.has_value());
            EXPECT_EQ(hex_of(*digest), vector.digest)
                << vector.input.size() << " bytes in pieces of " << piece;
        }
    }
}

// Makes 1000 draws of 16 bytes each. The set drops duplicates, so its size equals the number of
// draws only when all 1000 differ.
inline void expect_random_bytes_that_do_not_repeat(platform::CryptoApi& crypto) {
    constexpr int kDraws = 1000;
    std::set<std::array<std::uint8_t, 16>> seen;
    for (int i = 0; i < kDraws; ++i) {
        std::array<std::uint8_t, 16> bytes{};
        ASSERT_TRUE(crypto.random_bytes(bytes).has_value());
        seen.insert(bytes);
    }
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(kDraws));
}

}  // namespace nivolet::testing
