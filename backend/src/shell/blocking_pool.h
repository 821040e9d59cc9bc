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

// Starts a detached thread running the body; throws std::system_error when no thread can be started.
using StartWorker = std::function<void(std::function<void()> body)>;

void start_detached_worker(std::function<void()> body);

// A pool that grows: a job goes to an idle worker, or to a new one when every worker is busy. Idle workers
// end after `keep_alive`. Workers are detached; the shared state outlives the pool object.
class BlockingPool final : public AsyncRuntime {
public:
    explicit BlockingPool(std::chrono::milliseconds keep_alive = std::chrono::seconds(10),
                          StartWorker start_worker = start_detached_worker);
    ~BlockingPool() override;
    BlockingPool(const BlockingPool&) = delete;
    BlockingPool& operator=(const BlockingPool&) = delete;

    std::expected<void, std::string> spawn_blocking(std::function<void()> job) override;

private:
    struct State {
        std::mutex mutex;
        std::condition_variable wake;
        std::deque<std::function<void()>> jobs;
        std::size_t idle = 0;
        bool closing = false;
        std::chrono::milliseconds keep_alive;
    };
    // Runs its first job, then every job it finds queued until it has been idle for `keep_alive`.
    static void worker(const std::shared_ptr<State>& state, std::function<void()> first_job);

    std::shared_ptr<State> state_;
    StartWorker start_worker_;
};

}  // namespace nivolet::shell
