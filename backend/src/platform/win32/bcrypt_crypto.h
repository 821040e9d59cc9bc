#pragma once

#include "platform/crypto.h"

namespace nivolet::platform::win32 {

// BCrypt's SHA-256 provider and the system-preferred random generator.
class BcryptCrypto final : public CryptoApi {
public:
    OsResult<Sha256Digest> sha256(std::string_view bytes) override;
    OsResult<std::unique_ptr<Sha256Stream>> begin_sha256() override;
    OsResult<void> random_bytes(std::span<std::uint8_t> out) override;
};

}  // namespace nivolet::platform::win32
