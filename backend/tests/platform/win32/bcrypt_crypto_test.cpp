/*
 * Runs the shared crypto checks against BcryptCrypto: SHA-256 digests taken whole and fed in
 * pieces, and random bytes that differ between draws.
 */
#include "platform/win32/bcrypt_crypto.h"

#include <gtest/gtest.h>

#include "support/crypto_checks.h"

namespace nivolet::platform::win32 {
namespace {

TEST(BcryptCrypto, Sha256MatchesThePublishedVectors) {
    BcryptCrypto crypto;
    testing::expect_published_sha256_digests(crypto);
}

TEST(BcryptCrypto, Sha256TakenPieceByPieceMatchesThePublishedVectors) {
    BcryptCrypto crypto;
    testing::expect_published_sha256_digests_piecewise(crypto);
}

TEST(BcryptCrypto, RandomBytesDoNotRepeat) {
    BcryptCrypto crypto;
    testing::expect_random_bytes_that_do_not_repeat(crypto);
}

}  // namespace
}  // namespace nivolet::platform::win32
