#include "shell/blocking_pool.h"

#include <cstdio>
#include <exception>
#include <thread>

namespace nivolet::shell {

BlockingPool::BlockingPool(std::chrono::milliseconds keep_alive) : state_(std::make_shared<State>()) {
    state_->keep_alive = keep_alive;
}

BlockingPool::~BlockingPool() {
    const std::lock_guard lock(state_->mutex);
    state_->closing = true;
    state_->wake.notify_all();
}

void BlockingPool::spawn_blocking(std::function<void()> job) {
    bool start_worker = false;
    {
        const std::lock_guard lock(state_->mutex);
        state_->jobs.push_back(std::move(job));
        if (state_->idle >= state_->jobs.size()) {
            state_->wake.notify_one();
        } else {
            start_worker = true;
        }
    }
    if (start_worker) std::thread(worker, state_).detach();
}

void BlockingPool::worker(std::shared_ptr<State> state) {
    try {
        std::unique_lock lock(state->mutex);
        for (;;) {
            while (!state->jobs.empty()) {
                auto job = std::move(state->jobs.front());
                state->jobs.pop_front();
                lock.unlock();
                try {
                    job();
                } catch (...) {
                    // A job answers its own failures; one that escapes must not end the worker.
                }
                lock.lock();
            }
            if (state->closing) return;
            ++state->idle;
            const bool woken = state->wake.wait_for(lock, state->keep_alive,
                                                    [&] { return !state->jobs.empty() || state->closing; });
            --state->idle;
            if (!woken) return;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "blocking pool worker stopped: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "blocking pool worker stopped\n");
    }
}

}  // namespace nivolet::shell
