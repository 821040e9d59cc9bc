#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/http.h"

namespace nivolet::fuzz {

// An HTTP client that answers every request with the reply the input scripts, and keeps the requests.
class ScriptedHttp final : public platform::HttpClient {
public:
    void answer(platform::HttpResult reply) {
        const std::lock_guard lock(mutex_);
        reply_ = std::move(reply);
    }

    std::vector<platform::HttpRequest> sent() {
        const std::lock_guard lock(mutex_);
        return sent_;
    }

    // A body that the request streams reaches its sink as a client would hand it over, and is not kept.
    platform::HttpResult send(const platform::HttpRequest& request) override {
        const std::lock_guard lock(mutex_);
        sent_.push_back(request);
        const auto* stream = std::get_if<platform::StreamBody>(&request.reply_body);
        if (!reply_ || !stream) return reply_;
        if (!stream->sink(reply_->body))
            return std::unexpected(request.url + ": the reply's receiver stopped it");
        return platform::HttpResponse{reply_->status, {}};
    }

private:
    std::mutex mutex_;
    platform::HttpResult reply_ = std::unexpected("Couldn't connect to server");
    std::vector<platform::HttpRequest> sent_;
};

}  // namespace nivolet::fuzz
