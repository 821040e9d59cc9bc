#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "shell/async_runtime.h"

namespace nivolet::shell {

// A pool that grows: a job goes to an idle worker, or to a new one when every worker is busy. Idle workers
// end after `keep_alive`. Workers are detached; the shared state outlives the pool object.
class BlockingPool final : public AsyncRuntime {
public:
    explicit BlockingPool(std::chrono::milliseconds keep_alive = std::chrono::seconds(10));
    ~BlockingPool() override;
    BlockingPool(const BlockingPool&) = delete;
    BlockingPool& operator=(const BlockingPool&) = delete;

    void spawn_blocking(std::function<void()> job) override;

private:
    struct State {
        std::mutex mutex;
        std::condition_variable wake;
        std::deque<std::function<void()>> jobs;
        std::size_t idle = 0;
        bool closing = false;
        std::chrono::milliseconds keep_alive;
    };
    static void worker(std::shared_ptr<State> state);

    std::shared_ptr<State> state_;
};

}  // namespace nivolet::shell
