/*
 * Runs blocking jobs on detached threads in a pool that grows on demand and shrinks after
 * idleness. spawn_blocking queues a job for a waiting worker when more workers are idle than jobs
 * are queued; otherwise it starts a new worker that carries the job with it. A worker empties the
 * queue, counts itself idle while it waits, and ends when keep_alive passes with nothing to do or
 * when the pool is closing. The queue and the counters live in one State under one mutex, and each
 * worker holds a shared pointer to it, so the State outlives the pool object.
 */
#include "shell/blocking_pool.h"

#include <cstdio>
#include <exception>
#include <system_error>
#include <thread>

namespace nivolet::shell {

namespace {

void run_job(const std::function<void()>& job) {
    try {
        job();
    } catch (...) {
        // A job answers its own failures; one that escapes must not end the worker.
    }
}

}  // namespace

void start_detached_worker(std::function<void()> body) { std::thread(std::move(body)).detach(); }

BlockingPool::BlockingPool(std::chrono::milliseconds keep_alive, StartWorker start_worker)
    : state_(std::make_shared<State>()), start_worker_(std::move(start_worker)) {
    state_->keep_alive = keep_alive;
}

BlockingPool::~BlockingPool() {
    const std::lock_guard lock(state_->mutex);
    // Only waiting workers are woken. A running job is not stopped, and a worker still empties the
    // queue before it looks at this flag.
    state_->closing = true;
    state_->wake.notify_all();
}

std::expected<void, std::string> BlockingPool::spawn_blocking(std::function<void()> job) {
    {
        const std::lock_guard lock(state_->mutex);
        // The test is strict so that every queued job has an idle worker of its own. With 2 idle
        // and 2 queued, this job would have none, so a new worker is started for it.
        if (state_->idle > state_->jobs.size()) {
            state_->jobs.push_back(std::move(job));
            state_->wake.notify_one();
            return {};
        }
    }
    // Every worker is busy: a new one takes this job itself, so a worker that cannot be started leaves
    // nothing queued that nobody would run.
    try {
        start_worker_([state = state_, job = std::move(job)]() mutable { worker(state, std::move(job)); });
    } catch (const std::exception& e) {
        return std::unexpected(std::string("no thread could be started for the work: ") + e.what());
    }
    return {};
}

void BlockingPool::worker(const std::shared_ptr<State>& state, std::function<void()> first_job) {
    try {
        run_job(first_job);
        // Released before waiting so that the job's captures are freed now and are not held
        // through the idle time.
        first_job = nullptr;
        std::unique_lock lock(state->mutex);
        for (;;) {
            while (!state->jobs.empty()) {
                auto job = std::move(state->jobs.front());
                state->jobs.pop_front();
                // The lock is released while a job runs, so other callers can queue work and other
                // workers can take it.
                lock.unlock();
                run_job(job);
                job = nullptr;
                lock.lock();
            }
            if (state->closing) return;
            ++state->idle;
            const bool woken = state->wake.wait_for(lock, state->keep_alive,
                                                    [&] { return !state->jobs.empty() || state->closing; });
            --state->idle;
            // A timeout ends the worker. Being woken by closing loops back, so the worker empties
            // the queue before it returns.
            if (!woken) return;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "blocking pool worker stopped: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "blocking pool worker stopped\n");
    }
}

}  // namespace nivolet::shell
