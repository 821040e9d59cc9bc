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

    platform::HttpResult send(const platform::HttpRequest& request) override {
        const std::lock_guard lock(mutex_);
        sent_.push_back(request);
        return reply_;
    }

private:
    std::mutex mutex_;
    platform::HttpResult reply_ = std::unexpected("Couldn't connect to server");
    std::vector<platform::HttpRequest> sent_;
};

}  // namespace nivolet::fuzz
