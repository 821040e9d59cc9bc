/*
 * Gives tests the Windows crypto and writable-file bindings as process-wide objects made on first
 * use. It also gives a web client for the loopback service when an origin is configured.
 */
#include "support/native_online.h"

#include <cstdlib>

#include "platform/http_client.h"
#include "platform/win32/bcrypt_crypto.h"
#include "platform/win32/win32_writable_files.h"
#include "platform/win32/winhttp_transport.h"

namespace nivolet::testing {

platform::CryptoApi& native_crypto() {
    static platform::win32::BcryptCrypto crypto;
    return crypto;
}

platform::WritableFileApi& native_writable_files() {
    static platform::win32::Win32WritableFiles files;
    return files;
}

std::optional<LoopbackClient> loopback_client() {
    // An unset or empty NIVOLET_LOOPBACK_HTTP means no client is returned. Otherwise the origin is
    // paired with a WinHTTP transport wrapped in RedirectingHttpClient.
    const char* origin = std::getenv("NIVOLET_LOOPBACK_HTTP");
    if (origin == nullptr || *origin == '\0') return std::nullopt;
    return LoopbackClient{origin, std::make_shared<platform::RedirectingHttpClient>(
                                      std::make_shared<platform::win32::WinHttpTransport>())};
}

}  // namespace nivolet::testing
