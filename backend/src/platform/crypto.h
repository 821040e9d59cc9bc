#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/os_error.h"

// Digests and the operating system's cryptographic random source.
namespace nivolet::platform {

using Sha256Digest = std::array<std::uint8_t, 32>;

class CryptoApi {
public:
    virtual ~CryptoApi() = default;
    // Callable from any thread.
    [[nodiscard]] virtual OsResult<Sha256Digest> sha256(std::string_view bytes) = 0;
    [[nodiscard]] virtual OsResult<void> random_bytes(std::span<std::uint8_t> out) = 0;
};

}  // namespace nivolet::platform
