#pragma once

#include "platform/http.h"

namespace nivolet::platform::win32 {

// WinHTTP, synchronous. Its time-outs are per phase, so every blocking call is limited to the time left
// before the deadline and the body is read in pieces with the deadline checked after each.
class WinHttpTransport final : public HttpTransport {
public:
    std::expected<HttpExchangeReply, HttpExchangeError> exchange(
        const HttpRequest& request, std::chrono::steady_clock::time_point deadline) override;
};

}  // namespace nivolet::platform::win32
