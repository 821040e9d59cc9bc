/*
 * Carries out one HTTP exchange per call with a fresh libcurl easy handle, leaving redirects to
 * the caller. exchange fills a Transfer that the header and body callbacks share through libcurl's
 * user pointer. on_header records the latest reply's Location and, at the end of a final reply's
 * headers, stops the transfer when its body is not to be read, while on_body hands each piece to
 * the ReplyBodyReceiver. After curl_easy_perform, a write error is sorted into the receiver's
 * refusal, a deliberate stop at the headers, or a real failure.
 */
#include "platform/linux/curl_http_transport.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>
#include <string_view>

#include "platform/reply_body_receiver.h"

namespace nivolet::platform::linux_binding {
namespace {

// Statuses below 200 are interim replies, such as 100 Continue, whose headers are followed by
// another reply.
constexpr long kFirstFinalStatus = 200;
constexpr long kFirstStatusWithoutBody = 300;

struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;
using HeaderList = std::unique_ptr<curl_slist, ListDeleter>;

// exchange may run on any thread, so libcurl's global setup runs once for the process, guarded by
// call_once, before the first handle is made.
void global_init_once() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Transfer {
    explicit Transfer(CURL* handle, const ReplyBody& handling) : easy(handle), body(handling) {}
    CURL* easy;
    std::string location;
    ReplyBodyReceiver body;
    bool ended_at_headers = false;  // on purpose: the reply's body was not wanted
};

long status_of(CURL* easy) {
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    return status;
}

bool ends_headers(std::string_view line) { return line == "\r\n" || line == "\n"; }

// Matches the start of the line against `lower_name` case-insensitively, so the name must be
// passed in lower case with its colon. A line no longer than the name, a line that does not match,
// or a value of only blanks gives an empty view; for "Location: /next\r\n" the value is "/next".
std::string_view header_value(std::string_view line, std::string_view lower_name) {
    if (line.size() <= lower_name.size()) return {};
    for (std::size_t i = 0; i < lower_name.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(line[i])) != lower_name[i]) return {};
    }
    std::string_view value = line.substr(lower_name.size());
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == '\r' || value.back() == '\n' || value.back() == ' '))
        value.remove_suffix(1);
    return value;
}

// Redirects, error replies and replies whose body is not wanted end the transfer with their headers: their
// bodies are never read. Nothing thrown may cross into libcurl.
std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) noexcept {
    auto& transfer = *static_cast<Transfer*>(user);
    const std::string_view line(data, size * count);
    try {
        if (line.starts_with("HTTP/"))
            transfer.location.clear();  // a new reply begins (after a 100 Continue)
        if (const auto location = header_value(line, "location:"); !location.empty())
            transfer.location = std::string(location);
    } catch (...) {
        // Returning 0 makes libcurl end the transfer with a write error.
        return 0;
    }
    if (ends_headers(line)) {
        // At the blank line, the response code of the reply whose headers just ended can be read.
        const long status = status_of(transfer.easy);
        const bool final_reply = status >= kFirstFinalStatus;
        // A 1xx reply passes on to the next one. A final status of 300 or more, or a success whose
        // body handling reads nothing, ends the transfer here and is marked as deliberate for
        // exchange.
        if (final_reply && (status >= kFirstStatusWithoutBody || !transfer.body.reads_body())) {
            transfer.ended_at_headers = true;
            return 0;
        }
    }
    return size * count;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) noexcept {
    auto& transfer = *static_cast<Transfer*>(user);
    // A false from the receiver makes libcurl stop with CURLE_WRITE_ERROR, which exchange turns
    // into the receiver's refusal.
    return transfer.body.take(std::string_view(data, size * count)) ? size * count : 0;
}

// Any code not listed counts as a protocol failure.
HttpFailure failure_kind(CURLcode code) {
    switch (code) {
        case CURLE_OPERATION_TIMEDOUT:
            return HttpFailure::timeout;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_CONNECT:
            return HttpFailure::connect;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_ENGINE_NOTFOUND:
        case CURLE_SSL_ISSUER_ERROR:
            return HttpFailure::tls;
        default:
            return HttpFailure::protocol;
    }
}

}  // namespace

CurlHttpTransport::CurlHttpTransport(std::optional<std::filesystem::path> trusted_certificates)
    : trusted_certificates_(std::move(trusted_certificates)) {}

std::expected<HttpExchangeReply, HttpExchangeError> CurlHttpTransport::exchange(
    const HttpRequest& request, std::chrono::steady_clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // The remaining time is taken once, here; libcurl's own timeouts below enforce it. A deadline
    // already reached never starts a transfer.
    if (left.count() <= 0) return std::unexpected(HttpExchangeError{HttpFailure::timeout, {}});

    global_init_once();
    Easy easy(curl_easy_init());
    if (!easy) return std::unexpected(HttpExchangeError{HttpFailure::protocol, "cannot start a transfer"});

    Transfer transfer(easy.get(), request.reply_body);
    // libcurl writes its message here during the transfer, so this buffer must outlive
    // curl_easy_perform, as must `transfer`, which the callbacks reach through their user pointer.
    char error_buffer[CURL_ERROR_SIZE] = {};

    HeaderList headers;
    for (const auto& header : request.headers) {
        const std::string line = header.name + ": " + header.value;
        curl_slist* grown = curl_slist_append(headers.get(), line.c_str());
        if (grown == nullptr)
            return std::unexpected(HttpExchangeError{HttpFailure::protocol, "out of memory"});
        (void)headers.release();
        headers.reset(grown);
    }
    if (request.method == HttpMethod::post) {
        curl_slist* grown = curl_slist_append(headers.get(), "Expect:");  // no 100-continue round trip
        // An empty Expect header removes it. If this append fails, the POST goes out without it,
        // and on_header clears the location at each new reply line.
        if (grown != nullptr) {
            (void)headers.release();
            headers.reset(grown);
        }
    }

    CURL* h = easy.get();
    curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
    // Only http and https are allowed, and following redirects is left off so that the caller
    // handles them.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps libcurl from using signals for its timeouts, as is needed when exchanges run on
    // several threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // At the deadline the transfer ends even while a name is still being looked up: the resolver's thread
    // is left to finish alone instead of being waited for.
    curl_easy_setopt(h, CURLOPT_QUICK_EXIT, 1L);
    // The whole transfer and the connection are bounded by the same remaining time.
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(left.count()));
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(left.count()));
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 checks that the certificate names the host, on top of verifying the peer's chain.
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (trusted_certificates_) curl_easy_setopt(h, CURLOPT_CAINFO, trusted_certificates_->c_str());
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error_buffer);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
    if (headers) curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    if (request.method == HttpMethod::post) {
        curl_easy_setopt(h, CURLOPT_POST, 1L);
        // libcurl does not copy POSTFIELDS, so the body is read from the caller's request
        // throughout the perform.
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    } else {
        curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    }

    const CURLcode code = curl_easy_perform(h);
    // Read even after a failure: a stop at the headers still leaves the status of the reply that
    // was stopped.
    const long status = status_of(h);
    if (code == CURLE_WRITE_ERROR) {
        // A write error that the receiver brought about is reported as the receiver's own error.
        if (const auto refusal = transfer.body.refusal()) return std::unexpected(*refusal);
    }
    // A write error from on_header's deliberate stop is a complete reply, not a failure.
    if (code != CURLE_OK && !(code == CURLE_WRITE_ERROR && transfer.ended_at_headers)) {
        // The handle's own message is preferred, and the code's generic text is the fallback.
        std::string detail = error_buffer[0] != '\0' ? std::string(error_buffer) : curl_easy_strerror(code);
        return std::unexpected(HttpExchangeError{failure_kind(code), std::move(detail)});
    }
    HttpExchangeReply reply;
    reply.status = static_cast<int>(status);
    reply.location = std::move(transfer.location);
    // Redirects and error replies carry no body, matching on_header, which stopped before theirs
    // was read.
    if (status < kFirstStatusWithoutBody) reply.body = transfer.body.release_kept();
    return reply;
}

}  // namespace nivolet::platform::linux_binding
