/*
 * Computes SHA-256 and random bytes through the Windows CNG calls. begin_sha256 opens a SHA-256
 * provider and a hash object inside one stream, update feeds data in pieces and finish writes the
 * digest; sha256 runs those three steps over one buffer. Each failure carries the NTSTATUS as its
 * code.
 */
#include "platform/win32/bcrypt_crypto.h"

#include <windows.h>
// after windows.h, whose types it uses
#include <bcrypt.h>

#include <algorithm>
#include <climits>
#include <memory>

namespace nivolet::platform::win32 {
namespace {

// The CNG length parameters are ULONG, so larger inputs and outputs go in pieces of at most this
// many bytes.
constexpr std::size_t kChunk = ULONG_MAX;

class AlgorithmProvider {
public:
    ~AlgorithmProvider() {
        if (handle != nullptr) BCryptCloseAlgorithmProvider(handle, 0);
    }
    BCRYPT_ALG_HANDLE handle = nullptr;
};

class HashObject {
public:
    ~HashObject() {
        if (handle != nullptr) BCryptDestroyHash(handle);
    }
    BCRYPT_HASH_HANDLE handle = nullptr;
};

std::unexpected<OsError> failed(NTSTATUS status) {
    // The NTSTATUS bits are kept as an unsigned code, so each failure status stays distinct.
    return std::unexpected(OsError{static_cast<std::uint32_t>(status)});
}

// The hash object is destroyed before the provider that made it.
class BcryptSha256Stream final : public Sha256Stream {
public:
    OsResult<void> update(std::string_view bytes) override {
        while (!bytes.empty()) {
            const std::size_t size = std::min(bytes.size(), kChunk);
            const NTSTATUS status =
                BCryptHashData(hash.handle, reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data())),
                               static_cast<ULONG>(size), 0);
            if (!BCRYPT_SUCCESS(status)) return failed(status);
            bytes.remove_prefix(size);
        }
        return {};
    }

    OsResult<Sha256Digest> finish() override {
        Sha256Digest digest{};
        const NTSTATUS status =
            BCryptFinishHash(hash.handle, digest.data(), static_cast<ULONG>(digest.size()), 0);
        if (!BCRYPT_SUCCESS(status)) return failed(status);
        return digest;
    }

    // Members are destroyed in reverse order of declaration, which is what puts the hash before
    // the provider.
    AlgorithmProvider provider;
    HashObject hash;
};

}  // namespace

OsResult<Sha256Digest> BcryptCrypto::sha256(std::string_view bytes) {
    auto stream = begin_sha256();
    if (!stream) return std::unexpected(stream.error());
    if (auto added = (*stream)->update(bytes); !added) return std::unexpected(added.error());
    return (*stream)->finish();
}

OsResult<std::unique_ptr<Sha256Stream>> BcryptCrypto::begin_sha256() {
    auto stream = std::make_unique<BcryptSha256Stream>();
    NTSTATUS status =
        BCryptOpenAlgorithmProvider(&stream->provider.handle, BCRYPT_SHA256_ALGORITHM, nullptr, 0);
    // On either failure the stream is dropped, and its members' destructors release whatever had
    // been opened.
    if (!BCRYPT_SUCCESS(status)) return failed(status);
    status = BCryptCreateHash(stream->provider.handle, &stream->hash.handle, nullptr, 0, nullptr, 0, 0);
    if (!BCRYPT_SUCCESS(status)) return failed(status);
    return stream;
}

OsResult<void> BcryptCrypto::random_bytes(std::span<std::uint8_t> out) {
    while (!out.empty()) {
        const std::size_t size = std::min(out.size(), kChunk);
        const NTSTATUS status =
            BCryptGenRandom(nullptr, out.data(), static_cast<ULONG>(size), BCRYPT_USE_SYSTEM_PREFERRED_RNG);
        if (!BCRYPT_SUCCESS(status)) return failed(status);
        out = out.subspan(size);
    }
    return {};
}

}  // namespace nivolet::platform::win32
