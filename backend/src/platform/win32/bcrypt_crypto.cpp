#include "platform/win32/bcrypt_crypto.h"

#include <windows.h>
// after windows.h, whose types it uses
#include <bcrypt.h>

#include <algorithm>
#include <climits>

namespace nivolet::platform::win32 {
namespace {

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
    return std::unexpected(OsError{static_cast<std::uint32_t>(status)});
}

}  // namespace

OsResult<Sha256Digest> BcryptCrypto::sha256(std::string_view bytes) {
    AlgorithmProvider provider;
    NTSTATUS status = BCryptOpenAlgorithmProvider(&provider.handle, BCRYPT_SHA256_ALGORITHM, nullptr, 0);
    if (!BCRYPT_SUCCESS(status)) return failed(status);
    HashObject hash;
    status = BCryptCreateHash(provider.handle, &hash.handle, nullptr, 0, nullptr, 0, 0);
    if (!BCRYPT_SUCCESS(status)) return failed(status);
    while (!bytes.empty()) {
        const std::size_t size = std::min(bytes.size(), kChunk);
        status = BCryptHashData(hash.handle, reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data())),
                                static_cast<ULONG>(size), 0);
        if (!BCRYPT_SUCCESS(status)) return failed(status);
        bytes.remove_prefix(size);
    }
    Sha256Digest digest{};
    status = BCryptFinishHash(hash.handle, digest.data(), static_cast<ULONG>(digest.size()), 0);
    if (!BCRYPT_SUCCESS(status)) return failed(status);
    return digest;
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
