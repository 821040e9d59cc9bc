/*
 * Carries out one HTTP request through WinHTTP within an overall deadline. exchange starts a
 * detached thread that runs exchange_blocking, then waits for its result in a PendingExchange
 * until the deadline. The thread and the caller share that state and the ReplyBodyReceiver through
 * shared_ptr, so either may finish first. exchange_blocking opens the session, connection and
 * request handles in that order, narrows every WinHTTP time-out to the time left before each
 * phase, and turns failures into HttpFailure kinds with a readable message.
 */
#include "platform/win32/winhttp_transport.h"

#include <windows.h>
#include <winhttp.h>

#include <fmt/format.h>

#include <algorithm>
#include <climits>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/reply_body_receiver.h"
#include "platform/url.h"
#include "platform/utf.h"

namespace nivolet::platform::win32 {
namespace {

constexpr DWORD kReadChunk = 64 * 1024;
// Statuses from this value up return without a body; only their Location header is kept, since
// redirects are never followed here.
constexpr DWORD kFirstStatusWithoutBody = 300;
constexpr DWORD kSocketTimedOut = 10060;  // WSAETIMEDOUT, as Wine reports a receive time-out

// Owns one WinHTTP handle and closes it when destroyed; a null handle means the open call failed.
class InternetHandle {
public:
    explicit InternetHandle(HINTERNET handle) : handle_(handle) {}
    ~InternetHandle() {
        if (handle_ != nullptr) WinHttpCloseHandle(handle_);
    }
    InternetHandle(const InternetHandle&) = delete;
    InternetHandle& operator=(const InternetHandle&) = delete;
    HINTERNET get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }

private:
    HINTERNET handle_;
};

std::wstring wide(std::string_view text) {
    const std::u16string units = utf8_to_utf16_lossy(text);
    return std::wstring(units.begin(), units.end());
}

// Only the listed codes get their own kind; every other code counts as a protocol failure.
HttpFailure failure_kind(DWORD code) {
    switch (code) {
        case ERROR_WINHTTP_TIMEOUT:
            return HttpFailure::timeout;
        case ERROR_WINHTTP_NAME_NOT_RESOLVED:
        case ERROR_WINHTTP_CANNOT_CONNECT:
            return HttpFailure::connect;
        case ERROR_WINHTTP_SECURE_FAILURE:
        case ERROR_WINHTTP_SECURE_CHANNEL_ERROR:
        case ERROR_WINHTTP_SECURE_INVALID_CA:
        case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID:
        case ERROR_WINHTTP_SECURE_CERT_CN_INVALID:
        case ERROR_WINHTTP_SECURE_INVALID_CERT:
        case ERROR_WINHTTP_SECURE_CERT_REVOKED:
        case ERROR_WINHTTP_SECURE_CERT_WRONG_USAGE:
        case ERROR_WINHTTP_CLIENT_AUTH_CERT_NEEDED:
            return HttpFailure::tls;
        default:
            return HttpFailure::protocol;
    }
}

std::string message_of(DWORD code) {
    wchar_t* buffer = nullptr;
    // WinHTTP's own codes are looked up in winhttp.dll, with the system message table as the other
    // source.
    const DWORD flags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_HMODULE |
                        FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    const DWORD length = FormatMessageW(flags, GetModuleHandleW(L"winhttp.dll"), code, 0,
                                        reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::u16string text;
    if (length > 0 && buffer != nullptr) text.assign(buffer, buffer + length);
    if (buffer != nullptr) LocalFree(buffer);
    // Trims the line break and spaces the message ends with; when there is no message text, only
    // the number is reported.
    while (!text.empty() && (text.back() == u'\r' || text.back() == u'\n' || text.back() == u' '))
        text.pop_back();
    if (text.empty()) return fmt::format("WinHTTP error {}", code);
    return fmt::format("{} (WinHTTP error {})", utf16_to_utf8_lossy(text), code);
}

std::unexpected<HttpExchangeError> timed_out() {
    return std::unexpected(HttpExchangeError{HttpFailure::timeout, {}});
}

// A call that failed once the time was up failed for want of time, whatever code it gives.
std::unexpected<HttpExchangeError> last_failure(std::chrono::steady_clock::time_point deadline) {
    // The code is read before anything else, so no later call can replace it.
    const DWORD code = GetLastError();
    if (code == kSocketTimedOut || std::chrono::steady_clock::now() >= deadline) return timed_out();
    return std::unexpected(HttpExchangeError{failure_kind(code), message_of(code)});
}

// Limits each phase of the request to the time left; false once nothing is left.
bool limit_to_deadline(HINTERNET request, std::chrono::steady_clock::time_point deadline) {
    // Example: with 2.5 s left, all four time-outs (resolve, connect, send and receive) become
    // 2500 ms; a longer wait is clamped to INT_MAX because the call takes an int.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
            .count();
    if (left <= 0) return false;
    const int ms = left > INT_MAX ? INT_MAX : static_cast<int>(left);
    return WinHttpSetTimeouts(request, ms, ms, ms, ms) != FALSE;
}

std::optional<std::wstring> query_text(HINTERNET request, DWORD info) {
    DWORD size = 0;
    // The first call asks only for the size in bytes; a header that is absent fails with a
    // different error and gives nullopt.
    WinHttpQueryHeaders(request, info, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER, &size,
                        WINHTTP_NO_HEADER_INDEX);
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) return std::nullopt;
    // One extra unit leaves room for the terminator; on success size holds the bytes copied, so 40
    // bytes leave 20 characters.
    std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
    if (!WinHttpQueryHeaders(request, info, WINHTTP_HEADER_NAME_BY_INDEX, text.data(), &size,
                             WINHTTP_NO_HEADER_INDEX))
        return std::nullopt;
    text.resize(size / sizeof(wchar_t));
    return text;
}

using ExchangeResult = std::expected<HttpExchangeReply, HttpExchangeError>;

ExchangeResult exchange_blocking(const HttpRequest& request, std::chrono::steady_clock::time_point deadline,
                                 ReplyBodyReceiver& receiver) {
    const auto address = parse_web_address(request.url);
    if (!address)
        return std::unexpected(HttpExchangeError{HttpFailure::protocol, "not an http or https address"});
    if (std::chrono::steady_clock::now() >= deadline) return timed_out();

    InternetHandle session(WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                                       WINHTTP_NO_PROXY_BYPASS, 0));
    if (!session) return last_failure(deadline);
    // Redirects are refused on the session here and on the request below, so a 3xx reaches the
    // caller with its Location instead of being followed.
    DWORD never = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
    WinHttpSetOption(session.get(), WINHTTP_OPTION_REDIRECT_POLICY, &never, sizeof(never));

    InternetHandle connection(WinHttpConnect(session.get(), wide(address->host).c_str(), address->port, 0));
    if (!connection) return last_failure(deadline);

    // Any method other than post is sent as GET; only an https scheme turns on TLS.
    const wchar_t* verb = request.method == HttpMethod::post ? L"POST" : L"GET";
    const DWORD flags = address->scheme == "https" ? WINHTTP_FLAG_SECURE : 0;
    // On every return the handles are destroyed in reverse order: request before connection before
    // session.
    InternetHandle handle(WinHttpOpenRequest(connection.get(), verb, wide(address->target).c_str(), nullptr,
                                             WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES, flags));
    if (!handle) return last_failure(deadline);
    DWORD no_redirects = WINHTTP_DISABLE_REDIRECTS;
    WinHttpSetOption(handle.get(), WINHTTP_OPTION_DISABLE_FEATURE, &no_redirects, sizeof(no_redirects));

    std::wstring headers;
    // Each header becomes a CRLF-terminated line; the -1 length below tells WinHTTP that the block
    // is null-terminated.
    for (const auto& header : request.headers) headers += wide(header.name + ": " + header.value + "\r\n");

    if (!limit_to_deadline(handle.get(), deadline)) return timed_out();
    const auto body_size = static_cast<DWORD>(request.body.size());
    // The whole body goes with the send, as both the optional data and the total length, so no
    // separate write is needed.
    void* body = request.body.empty() ? WINHTTP_NO_REQUEST_DATA : const_cast<char*>(request.body.data());
    if (!WinHttpSendRequest(handle.get(), headers.empty() ? WINHTTP_NO_ADDITIONAL_HEADERS : headers.c_str(),
                            headers.empty() ? 0 : static_cast<DWORD>(-1L), body, body_size, body_size, 0))
        return last_failure(deadline);

    // The time left is applied again before waiting for the response, since sending may have used
    // some of it.
    if (!limit_to_deadline(handle.get(), deadline)) return timed_out();
    if (!WinHttpReceiveResponse(handle.get(), nullptr)) return last_failure(deadline);

    DWORD status = 0;
    DWORD status_size = sizeof(status);
    if (!WinHttpQueryHeaders(handle.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &status_size, WINHTTP_NO_HEADER_INDEX))
        return last_failure(deadline);

    HttpExchangeReply reply;
    reply.status = static_cast<int>(status);
    if (status >= kFirstStatusWithoutBody) {
        if (const auto location = query_text(handle.get(), WINHTTP_QUERY_LOCATION))
            reply.location = utf16_to_utf8_lossy(std::u16string(location->begin(), location->end()));
        return reply;
    }
    // A receiver that does not read bodies ends the exchange after the status, leaving the body
    // unread.
    if (!receiver.reads_body()) return reply;

    // Only what has arrived is read, so a body that drips never holds a read past the deadline.
    std::string chunk;
    for (;;) {
        if (!limit_to_deadline(handle.get(), deadline)) return timed_out();
        DWORD available = 0;
        if (!WinHttpQueryDataAvailable(handle.get(), &available)) return last_failure(deadline);
        // Zero bytes available marks the end of the body.
        if (available == 0) break;
        // Example: with 100000 bytes waiting, 65536 are read now and the other 34464 on the next
        // pass.
        chunk.resize(std::min<DWORD>(available, kReadChunk));
        DWORD read = 0;
        if (!WinHttpReadData(handle.get(), chunk.data(), static_cast<DWORD>(chunk.size()), &read))
            return last_failure(deadline);
        if (read == 0) break;
        // When the receiver refuses a chunk, its own refusal becomes the exchange error.
        if (!receiver.take(std::string_view(chunk.data(), read))) return std::unexpected(*receiver.refusal());
    }
    reply.body = receiver.release_kept();
    return reply;
}

// Written once by the exchange thread under the mutex; exchange waits on finished until result
// holds a value.
struct PendingExchange {
    std::mutex mutex;
    std::condition_variable finished;
    std::optional<ExchangeResult> result;
};

}  // namespace

// Not every WinHTTP honours the receive time-out while it waits for the reply's headers, so the exchange
// runs on a thread of its own and the caller stops waiting at the deadline; a late exchange is dropped, and
// what it still receives never reaches the caller's sink.
ExchangeResult WinHttpTransport::exchange(const HttpRequest& request,
                                          std::chrono::steady_clock::time_point deadline) {
    auto pending = std::make_shared<PendingExchange>();
    // Both are shared with the thread, so they outlive this call if it returns at the deadline
    // first.
    auto receiver = std::make_shared<ReplyBodyReceiver>(request.reply_body);
    try {
        // The request is captured by copy, so the thread never reads the caller's object after
        // exchange returns.
        std::thread([pending, receiver, request, deadline] {
            ExchangeResult result = timed_out();
            try {
                result = exchange_blocking(request, deadline, *receiver);
            } catch (...) {
                // An exception thrown in the thread cannot reach the caller, so it becomes a
                // protocol failure.
                result = std::unexpected(HttpExchangeError{HttpFailure::protocol, "the exchange failed"});
            }
            const std::lock_guard lock(pending->mutex);
            pending->result = std::move(result);
            pending->finished.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        // std::thread reports a thread that cannot be started as a system_error.
        return std::unexpected(HttpExchangeError{HttpFailure::protocol, "cannot start the exchange"});
    }
    std::unique_lock lock(pending->mutex);
    // The predicate covers a result stored before the wait began, as well as spurious wake-ups;
    // false means the deadline passed with no result.
    if (!pending->finished.wait_until(lock, deadline, [&] { return pending->result.has_value(); })) {
        receiver->abandon();
        return timed_out();
    }
    return std::move(*pending->result);
}

}  // namespace nivolet::platform::win32
