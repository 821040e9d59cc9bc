#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/crypto.h"
#include "platform/http.h"
#include "platform/writable_file.h"

// The real bindings the online services reach the system through, in the executable the tests run in:
// natively OpenSSL, POSIX files and curl; under Wine BCrypt, the Win32 calls and WinHTTP.
namespace nivolet::testing {

platform::CryptoApi& native_crypto();
platform::WritableFileApi& native_writable_files();

// The loopback service with its standard routes (support/linux/standard_routes.h) and the client that
// reaches it: natively a service of this process's own over HTTPS, under Wine the service program that
// the test command runs beside Wine, over plain HTTP (its origin in NIVOLET_LOOPBACK_HTTP).
struct LoopbackClient {
    std::string origin;
    std::shared_ptr<platform::HttpClient> http;
};

// None under Wine when the service program was not started beside the tests.
std::optional<LoopbackClient> loopback_client();

}  // namespace nivolet::testing
