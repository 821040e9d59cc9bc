/*
 * Computes SHA-256 either in one call or through a stream object that owns an EVP digest context,
 * and fills buffers with random bytes. Each failure carries the oldest code on OpenSSL's error
 * queue. A stream takes update any number of times and then finish once.
 */
#include "platform/linux/openssl_crypto.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <climits>
#include <memory>

namespace nivolet::platform::linux_binding {
namespace {

// ERR_get_error takes the oldest queued code off the queue and gives 0 when the queue is empty.
OsError last_openssl_error() { return OsError{static_cast<std::uint32_t>(ERR_get_error())}; }

struct DigestContextDeleter {
    // Frees the context when the stream, or a begin_sha256 that failed after allocating, lets go
    // of it.
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using DigestContext = std::unique_ptr<EVP_MD_CTX, DigestContextDeleter>;

class OpensslSha256Stream final : public Sha256Stream {
public:
    explicit OpensslSha256Stream(DigestContext context) : context_(std::move(context)) {}

    OsResult<void> update(std::string_view bytes) override {
        if (EVP_DigestUpdate(context_.get(), bytes.data(), bytes.size()) != 1)
            return std::unexpected(last_openssl_error());
        return {};
    }

    OsResult<Sha256Digest> finish() override {
        Sha256Digest digest{};
        unsigned int length = 0;
        // A length other than the digest array's size counts as failure, even when OpenSSL reports
        // success.
        if (EVP_DigestFinal_ex(context_.get(), digest.data(), &length) != 1 || length != digest.size())
            return std::unexpected(last_openssl_error());
        return digest;
    }

private:
    DigestContext context_;
};

}  // namespace

OsResult<Sha256Digest> OpensslCrypto::sha256(std::string_view bytes) {
    Sha256Digest digest{};
    unsigned int length = 0;
    // The null engine argument selects OpenSSL's default implementation.
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1 ||
        length != digest.size()) {
        return std::unexpected(last_openssl_error());
    }
    return digest;
}

OsResult<std::unique_ptr<Sha256Stream>> OpensslCrypto::begin_sha256() {
    DigestContext context(EVP_MD_CTX_new());
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1)
        return std::unexpected(last_openssl_error());
    return std::make_unique<OpensslSha256Stream>(std::move(context));
}

OsResult<void> OpensslCrypto::random_bytes(std::span<std::uint8_t> out) {
    while (!out.empty()) {
        // RAND_bytes takes an int count, so a longer span is filled in chunks: 3 GiB goes as
        // 2147483647 bytes, then the remaining 1073741825.
        const std::size_t chunk = std::min<std::size_t>(out.size(), INT_MAX);
        if (RAND_bytes(out.data(), static_cast<int>(chunk)) != 1)
            return std::unexpected(last_openssl_error());
        out = out.subspan(chunk);
    }
    return {};
}

}  // namespace nivolet::platform::linux_binding
