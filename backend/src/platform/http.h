#pragma once

#include <chrono>
#include <expected>
#include <string>
#include <vector>

// HTTP(S) requests. Certificates are always verified; one deadline covers the whole exchange.
namespace nivolet::platform {

struct HttpHeader {
    std::string name;
    std::string value;
};

enum class HttpMethod { get, post };

struct HttpRequest {
    HttpMethod method = HttpMethod::get;
    std::string url;
    std::vector<HttpHeader> headers;
    std::string body;
    // Connecting, sending, the reply's headers and its whole body, redirects included.
    std::chrono::milliseconds timeout{0};
};

struct HttpResponse {
    int status = 0;
    std::string body;
};

// A reply with a status below 400, or the client's description of the failure.
using HttpResult = std::expected<HttpResponse, std::string>;

class HttpClient {
public:
    virtual ~HttpClient() = default;
    // Callable from any thread.
    [[nodiscard]] virtual HttpResult send(const HttpRequest& request) = 0;
};

// What a binding does: one exchange with one server, redirects not followed.
enum class HttpFailure { connect, tls, timeout, protocol };

struct HttpExchangeError {
    HttpFailure kind = HttpFailure::protocol;
    std::string detail;  // the binding's own words
};

struct HttpExchangeReply {
    int status = 0;
    std::string location;  // the Location header as sent, for a redirect
    std::string body;      // read only for a status below 300
};

class HttpTransport {
public:
    virtual ~HttpTransport() = default;
    // Callable from any thread. The address is http or https; nothing may run past `deadline`.
    [[nodiscard]] virtual std::expected<HttpExchangeReply, HttpExchangeError> exchange(
        const HttpRequest& request, std::chrono::steady_clock::time_point deadline) = 0;
};

}  // namespace nivolet::platform
