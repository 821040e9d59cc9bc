#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/http.h"

namespace nivolet::platform {

// Takes in the body of one exchange's reply as its request asks: kept up to its limit, handed to its sink
// piece by piece, or not read at all. The thread that runs the exchange hands it the pieces while the
// caller may give up waiting for it.
class ReplyBodyReceiver {
public:
    explicit ReplyBodyReceiver(const ReplyBody& handling);
    ReplyBodyReceiver(const ReplyBodyReceiver&) = delete;
    ReplyBodyReceiver& operator=(const ReplyBodyReceiver&) = delete;

    // False when the body is not to be read: the exchange ends with the reply's headers.
    bool reads_body() const;
    // Takes one piece as it arrives. False when the exchange must end: a kept body would pass its limit,
    // the sink stopped it or failed, memory ran out, or nobody waits for it any more. Never throws.
    bool take(std::string_view piece) noexcept;
    // The caller stops waiting: once this returns, no piece reaches the sink.
    void abandon() noexcept;
    // Why `take` ended the exchange; absent while it has not.
    std::optional<HttpExchangeError> refusal() const;
    // The kept body, handed over once; empty for the other kinds.
    std::string release_kept();

private:
    bool take_locked(std::string_view piece);

    mutable std::mutex mutex_;
    ReplyBody handling_;
    std::string kept_;
    std::optional<HttpExchangeError> refusal_;
    bool abandoned_ = false;
};

}  // namespace nivolet::platform
