#pragma once

#include <filesystem>
#include <optional>

#include "platform/http.h"

namespace nivolet::platform::linux_binding {

// libcurl, one easy handle per exchange. `trusted_certificates` replaces the system's certificate
// authorities (tests trust their own); verification itself is never turned off.
class CurlHttpTransport final : public HttpTransport {
public:
    explicit CurlHttpTransport(std::optional<std::filesystem::path> trusted_certificates = std::nullopt);

    std::expected<HttpExchangeReply, HttpExchangeError> exchange(
        const HttpRequest& request, std::chrono::steady_clock::time_point deadline) override;

private:
    std::optional<std::filesystem::path> trusted_certificates_;
};

}  // namespace nivolet::platform::linux_binding
