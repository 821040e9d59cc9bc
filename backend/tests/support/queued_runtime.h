#pragma once

#include <deque>
#include <expected>
#include <functional>
#include <string>

#include "shell/async_runtime.h"

namespace nivolet::testing {

// Holds spawned work until the test runs it, so a test can see what happened before the work ran.
class QueuedRuntime final : public shell::AsyncRuntime {
public:
    std::expected<void, std::string> spawn_blocking(std::function<void()> job) override {
        jobs_.push_back(std::move(job));
        return {};
    }

    std::size_t pending() const { return jobs_.size(); }

    void run_all() {
        while (!jobs_.empty()) {
            auto job = std::move(jobs_.front());
            jobs_.pop_front();
            job();
        }
    }

private:
    std::deque<std::function<void()>> jobs_;
};

}  // namespace nivolet::testing
