#include "support/native_online.h"

#include "platform/http_client.h"
#include "platform/linux/curl_http_transport.h"
#include "platform/linux/linux_writable_files.h"
#include "platform/linux/openssl_crypto.h"
#include "support/linux/loopback_service.h"
#include "support/linux/standard_routes.h"

namespace nivolet::testing {
namespace {

// One service for the life of the test process, started by the first test that asks for it.
struct StandardService {
    StandardService() { add_standard_routes(service); }
    LoopbackService service;
};

}  // namespace

platform::CryptoApi& native_crypto() {
    static platform::linux_binding::OpensslCrypto crypto;
    return crypto;
}

platform::WritableFileApi& native_writable_files() {
    static platform::linux_binding::LinuxWritableFiles files;
    return files;
}

std::optional<LoopbackClient> loopback_client() {
    static StandardService standard;
    return LoopbackClient{
        standard.service.origin(),
        std::make_shared<platform::RedirectingHttpClient>(
            std::make_shared<platform::linux_binding::CurlHttpTransport>(standard.service.authority_file()))};
}

}  // namespace nivolet::testing
