/*
 * Follows redirects on top of an HttpTransport, one exchange per hop, all under a single deadline
 * fixed from the request's timeout when send starts. Each hop parses the current address again,
 * checks the deadline and asks the transport. A redirect reply rewrites a private copy of the
 * request (method, body, headers, address) through follow_method and follow_origin, then loops.
 * Any other reply ends the call. Every failure, a status outside 200 to 299 included, leaves as
 * text that starts with the address that failed.
 */
#include "platform/http_client.h"

#include <fmt/format.h>

#include <cctype>
#include <functional>

#include "platform/url.h"

namespace nivolet::platform {
namespace {

// Up to ten redirects are followed: the loop allows eleven exchanges, and a redirect on the last
// one falls out of the loop into the too-many-redirects failure.
constexpr int kMaxRedirects = 10;
constexpr int kFirstSuccessStatus = 200;
constexpr int kFirstStatusAfterSuccess = 300;

bool is_redirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

std::string failure_text(const std::string& url, const HttpExchangeError& error) {
    // A timeout gets fixed wording whether it came from the transport or from the deadline check
    // in send, which passes no detail.
    if (error.kind == HttpFailure::timeout) return fmt::format("{}: operation timed out", url);
    return fmt::format("{}: {}", url, error.detail);
}

std::string lower(std::string_view text) {
    std::string out;
    for (const char c : text) out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    return out;
}

bool describes_body(const HttpHeader& header) {
    const std::string name = lower(header.name);
    return name == "content-type" || name == "content-length";
}

// Host names compare case-insensitively; scheme and port must match exactly as parse_web_address
// gives them.
bool same_origin(const WebAddress& a, const WebAddress& b) {
    return a.scheme == b.scheme && lower(a.host) == lower(b.host) && a.port == b.port;
}

// 303, and 301 or 302 after a POST, continue as a GET without body, as browsers do.
void follow_method(HttpRequest& request, int status) {
    if (status == 303 || ((status == 301 || status == 302) && request.method == HttpMethod::post)) {
        request.method = HttpMethod::get;
        request.body.clear();
        std::erase_if(request.headers, describes_body);
    }
}

// The program's own headers (a product key, say) are meant for the origin it asked; once a redirect
// leaves that origin they stay behind for the rest of the way. Only the body's description goes with it.
void follow_origin(HttpRequest& request, const WebAddress& first, const WebAddress& next) {
    // Compared with the first address, not the previous hop: headers erased here are gone from the
    // copy, so a later hop back to the first origin does not bring them back.
    if (!same_origin(first, next)) std::erase_if(request.headers, std::not_fn(describes_body));
}

}  // namespace

RedirectingHttpClient::RedirectingHttpClient(std::shared_ptr<HttpTransport> transport)
    : transport_(std::move(transport)) {}

HttpResult RedirectingHttpClient::send(const HttpRequest& original) {
    const auto deadline = std::chrono::steady_clock::now() + original.timeout;
    HttpRequest request = original;
    // When the original URL does not parse, hop 0 returns at the check below, so `first` always
    // holds a value by the time a redirect dereferences it.
    const auto first = parse_web_address(original.url);
    for (int hop = 0; hop <= kMaxRedirects; ++hop) {
        const auto address = parse_web_address(request.url);
        if (!address) return std::unexpected(fmt::format("{}: not an http or https address", request.url));
        // Checked before every hop, so a chain of quick redirects never starts an exchange once
        // the deadline has passed.
        if (std::chrono::steady_clock::now() >= deadline)
            return std::unexpected(failure_text(request.url, {HttpFailure::timeout, {}}));

        auto reply = transport_->exchange(request, deadline);
        if (!reply) return std::unexpected(failure_text(request.url, reply.error()));

        if (is_redirect(reply->status) && !reply->location.empty()) {
            // A relative Location is resolved against the address that was just asked.
            const auto next = resolve_reference(request.url, reply->location);
            const auto next_address = next ? parse_web_address(*next) : std::nullopt;
            if (!next_address)
                return std::unexpected(
                    fmt::format("{}: redirect to an address that is not http or https refused", request.url));
            if (address->scheme == "https" && next_address->scheme == "http")
                return std::unexpected(fmt::format("{}: redirect from https to http refused", request.url));
            follow_method(request, reply->status);
            follow_origin(request, *first, *next_address);
            request.url = *next;
            continue;
        }
        // A 304, or a redirect that names no address, carries nothing to use.
        if (reply->status < kFirstSuccessStatus || reply->status >= kFirstStatusAfterSuccess)
            return std::unexpected(fmt::format("{}: status code {}", request.url, reply->status));
        return HttpResponse{reply->status, std::move(reply->body)};
    }
    return std::unexpected(fmt::format("{}: too many redirects", original.url));
}

}  // namespace nivolet::platform
