#pragma once

#include <cstdint>

#include "platform/linux/openssl_crypto.h"

namespace nivolet::fuzz {

// Real digests, and "random" bytes that repeat from run to run, so that an input always does the same.
class FuzzCrypto final : public platform::CryptoApi {
public:
    platform::OsResult<platform::Sha256Digest> sha256(std::string_view bytes) override {
        return digests_.sha256(bytes);
    }
    platform::OsResult<std::unique_ptr<platform::Sha256Stream>> begin_sha256() override {
        return digests_.begin_sha256();
    }
    platform::OsResult<void> random_bytes(std::span<std::uint8_t> out) override {
        for (auto& byte : out) byte = static_cast<std::uint8_t>(next_++ * 37 + 11);
        return {};
    }

private:
    platform::linux_binding::OpensslCrypto digests_;
    std::uint8_t next_ = 0;
};

}  // namespace nivolet::fuzz
