#pragma once

#include <memory>

#include "platform/http.h"

namespace nivolet::platform {

// The client the rules use: follows http(s) redirects (never from https down to http) within the one
// deadline, sends the request's own headers only while the redirects stay with the origin first asked,
// and turns a status outside 200 to 299, like every other failure, into its text.
class RedirectingHttpClient final : public HttpClient {
public:
    explicit RedirectingHttpClient(std::shared_ptr<HttpTransport> transport);

    HttpResult send(const HttpRequest& request) override;

private:
    std::shared_ptr<HttpTransport> transport_;
};

}  // namespace nivolet::platform
