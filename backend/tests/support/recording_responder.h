#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <vector>

#include "shell/invoke.h"

namespace nivolet::testing {

// Keeps every reply it is given; a test waits for the first when a task answers from another thread.
class RecordingResponder final : public shell::Responder {
public:
    void respond(shell::Reply reply) override {
        const std::lock_guard lock(mutex_);
        replies_.push_back(std::move(reply));
        arrived_.notify_all();
    }

    shell::Reply wait(std::chrono::seconds limit = std::chrono::seconds(10)) {
        std::unique_lock lock(mutex_);
        if (!arrived_.wait_for(lock, limit, [&] { return !replies_.empty(); })) {
            throw std::runtime_error("no reply arrived");
        }
        return replies_.front();
    }

    std::size_t count() {
        const std::lock_guard lock(mutex_);
        return replies_.size();
    }

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<shell::Reply> replies_;
};

}  // namespace nivolet::testing
