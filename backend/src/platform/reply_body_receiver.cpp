/*
 * Guards each piece of a reply body with one mutex, so the exchange thread's takes and the
 * caller's abandon never interleave. The first refusal sticks: every later take answers false
 * without touching the body. Exceptions from storing a piece or from the sink become refusals,
 * which keeps take noexcept.
 */
#include "platform/reply_body_receiver.h"

#include <fmt/format.h>

#include <new>

namespace nivolet::platform {

ReplyBodyReceiver::ReplyBodyReceiver(const ReplyBody& handling) : handling_(handling) {}

bool ReplyBodyReceiver::reads_body() const { return !std::holds_alternative<DropBody>(handling_); }

bool ReplyBodyReceiver::take(std::string_view piece) noexcept {
    const std::lock_guard lock(mutex_);
    if (refusal_) return false;
    // An abandon is noticed only at the next piece, which is refused as a timeout so that
    // refusal() can say why the exchange ended.
    if (abandoned_) {
        refusal_ = HttpExchangeError{HttpFailure::timeout, {}};
        return false;
    }
    try {
        return take_locked(piece);
    } catch (const std::bad_alloc&) {
        refusal_ = HttpExchangeError{HttpFailure::protocol, "out of memory for the reply"};
    } catch (...) {
        refusal_ = HttpExchangeError{HttpFailure::stopped, "the reply's receiver failed"};
    }
    return false;
}

bool ReplyBodyReceiver::take_locked(std::string_view piece) {
    if (auto* keep = std::get_if<KeepBody>(&handling_)) {
        // Compares the piece with the room left rather than summing sizes, which cannot overflow
        // since kept_ never passes the limit: with limit 10 and 8 bytes kept, a 3-byte piece gives
        // 3 > 2 and is refused, and none of it is kept.
        if (piece.size() > keep->limit - kept_.size()) {
            refusal_ = HttpExchangeError{HttpFailure::too_large,
                                         fmt::format("reply body larger than {} bytes", keep->limit)};
            return false;
        }
        kept_.append(piece);
        return true;
    }
    if (auto* stream = std::get_if<StreamBody>(&handling_)) {
        // An empty sink stops the exchange at its first piece, just as a sink answering false
        // does.
        if (stream->sink && stream->sink(piece)) return true;
        refusal_ = HttpExchangeError{HttpFailure::stopped, "the reply's receiver stopped it"};
        return false;
    }
    // A dropped body takes no piece and records no refusal.
    return false;
}

void ReplyBodyReceiver::abandon() noexcept {
    const std::lock_guard lock(mutex_);
    abandoned_ = true;
}

std::optional<HttpExchangeError> ReplyBodyReceiver::refusal() const {
    const std::lock_guard lock(mutex_);
    return refusal_;
}

std::string ReplyBodyReceiver::release_kept() {
    const std::lock_guard lock(mutex_);
    return std::move(kept_);
}

}  // namespace nivolet::platform
