#pragma once

#include "platform/crypto.h"

namespace nivolet::platform::linux_binding {

// OpenSSL's EVP digest and its random generator (seeded from the kernel).
class OpensslCrypto final : public CryptoApi {
public:
    OsResult<Sha256Digest> sha256(std::string_view bytes) override;
    OsResult<std::unique_ptr<Sha256Stream>> begin_sha256() override;
    OsResult<void> random_bytes(std::span<std::uint8_t> out) override;
};

}  // namespace nivolet::platform::linux_binding
