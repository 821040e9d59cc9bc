#include "platform/linux/openssl_crypto.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <climits>

namespace nivolet::platform::linux_binding {
namespace {

OsError last_openssl_error() { return OsError{static_cast<std::uint32_t>(ERR_get_error())}; }

}  // namespace

OsResult<Sha256Digest> OpensslCrypto::sha256(std::string_view bytes) {
    Sha256Digest digest{};
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1 ||
        length != digest.size()) {
        return std::unexpected(last_openssl_error());
    }
    return digest;
}

OsResult<void> OpensslCrypto::random_bytes(std::span<std::uint8_t> out) {
    while (!out.empty()) {
        const std::size_t chunk = std::min<std::size_t>(out.size(), INT_MAX);
        if (RAND_bytes(out.data(), static_cast<int>(chunk)) != 1)
            return std::unexpected(last_openssl_error());
        out = out.subspan(chunk);
    }
    return {};
}

}  // namespace nivolet::platform::linux_binding
