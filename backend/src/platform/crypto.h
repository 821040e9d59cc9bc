#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "platform/os_error.h"

// Digests and the operating system's cryptographic random source.
namespace nivolet::platform {

using Sha256Digest = std::array<std::uint8_t, 32>;

// A SHA-256 digest taken over bytes that arrive piece by piece.
class Sha256Stream {
public:
    virtual ~Sha256Stream() = default;
    [[nodiscard]] virtual OsResult<void> update(std::string_view bytes) = 0;
    // The digest of every piece given; the stream takes no more pieces after it.
    [[nodiscard]] virtual OsResult<Sha256Digest> finish() = 0;
};

class CryptoApi {
public:
    virtual ~CryptoApi() = default;
    // Callable from any thread.
    [[nodiscard]] virtual OsResult<Sha256Digest> sha256(std::string_view bytes) = 0;
    [[nodiscard]] virtual OsResult<std::unique_ptr<Sha256Stream>> begin_sha256() = 0;
    [[nodiscard]] virtual OsResult<void> random_bytes(std::span<std::uint8_t> out) = 0;
};

}  // namespace nivolet::platform
