/*
 * Runs the shared crypto checks from support/crypto_checks against a fresh OpensslCrypto: SHA-256
 * digests taken whole and piece by piece, and random bytes that must not repeat.
 */
#include "platform/linux/openssl_crypto.h"

#include <gtest/gtest.h>

#include "support/crypto_checks.h"

namespace nivolet::platform::linux_binding {
namespace {

TEST(OpensslCrypto, Sha256MatchesThePublishedVectors) {
    OpensslCrypto crypto;
    testing::expect_published_sha256_digests(crypto);
}

TEST(OpensslCrypto, Sha256TakenPieceByPieceMatchesThePublishedVectors) {
    OpensslCrypto crypto;
    testing::expect_published_sha256_digests_piecewise(crypto);
}

TEST(OpensslCrypto, RandomBytesDoNotRepeat) {
    OpensslCrypto crypto;
    testing::expect_random_bytes_that_do_not_repeat(crypto);
}

}  // namespace
}  // namespace nivolet::platform::linux_binding
