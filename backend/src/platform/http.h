#pragma once

#include <chrono>
#include <cstddef>
#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// HTTP(S) requests. Certificates are always verified; one deadline covers the whole exchange.
namespace nivolet::platform {

struct HttpHeader {
    std::string name;
    std::string value;
};

enum class HttpMethod { get, post };

// The most of a reply body that is kept in memory; the services' replies are a few hundred bytes.
inline constexpr std::size_t kMaxKeptBodyBytes = 4 * 1024 * 1024;

// Receives a reply's body piece by piece as it arrives; false ends the exchange.
using HttpBodySink = std::function<bool(std::string_view piece)>;

// What becomes of the body of a reply with a status below 300.
struct KeepBody {
    std::size_t limit = kMaxKeptBodyBytes;  // a longer body fails the exchange
};
struct DropBody {};  // never read: the exchange ends with the reply's headers
struct StreamBody {
    HttpBodySink sink;  // handed each piece as it arrives, nothing kept
};
using ReplyBody = std::variant<KeepBody, DropBody, StreamBody>;

struct HttpRequest {
    HttpMethod method = HttpMethod::get;
    std::string url;
    std::vector<HttpHeader> headers;
    std::string body;
    // Connecting, sending, the reply's headers and its whole body, redirects included.
    std::chrono::milliseconds timeout{0};
    ReplyBody reply_body;
};

struct HttpResponse {
    int status = 0;
    std::string body;  // only when kept
};

// A reply with a status of 200 to 299, or the client's description of the failure.
using HttpResult = std::expected<HttpResponse, std::string>;

class HttpClient {
public:
    virtual ~HttpClient() = default;
    // Callable from any thread.
    [[nodiscard]] virtual HttpResult send(const HttpRequest& request) = 0;
};

// What a binding does: one exchange with one server, redirects not followed.
// `too_large`: a kept body passed its limit; `stopped`: the body's sink ended the exchange.
enum class HttpFailure { connect, tls, timeout, protocol, too_large, stopped };

struct HttpExchangeError {
    HttpFailure kind = HttpFailure::protocol;
    std::string detail;  // the binding's own words
};

struct HttpExchangeReply {
    int status = 0;
    std::string location;  // the Location header as sent, for a redirect
    std::string body;      // kept only for a status below 300, as the request asks
};

class HttpTransport {
public:
    virtual ~HttpTransport() = default;
    // Callable from any thread. The address is http or https; nothing may run past `deadline`.
    [[nodiscard]] virtual std::expected<HttpExchangeReply, HttpExchangeError> exchange(
        const HttpRequest& request, std::chrono::steady_clock::time_point deadline) = 0;
};

}  // namespace nivolet::platform
