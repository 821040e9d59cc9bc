/*
 * Runs one job on a pthread with a chosen stack size and waits for it. It reports whether the job
 * returned, threw, or never started.
 */
#include "lib/app/config_thread.h"

#include <pthread.h>

#include <memory>

namespace nivolet::app {

namespace {

struct Job {
    std::function<void()> body;
    ThreadOutcome outcome = ThreadOutcome::failed;
};

// Catches every exception inside the thread so none escapes the start routine; the outcome is
// written before the thread ends, and the caller reads it only after pthread_join.
void* run_job(void* raw) {
    auto* job = static_cast<Job*>(raw);
    try {
        job->body();
        job->outcome = ThreadOutcome::finished;
    } catch (...) {
        job->outcome = ThreadOutcome::failed;
    }
    return nullptr;
}

struct ThreadAttributes {
    pthread_attr_t attributes{};
    // Set by the member initialiser so that the destructor destroys the attributes only when init
    // succeeded.
    bool ready = pthread_attr_init(&attributes) == 0;
    ~ThreadAttributes() {
        if (ready) pthread_attr_destroy(&attributes);
    }
};

}  // namespace

ThreadOutcome run_on_thread_with_stack(std::size_t stack_bytes, std::function<void()> job) {
    ThreadAttributes attributes;
    if (!attributes.ready || pthread_attr_setstacksize(&attributes.attributes, stack_bytes) != 0)
        return ThreadOutcome::not_started;
    // Heap-held and owned by this function until after the join, so the pointer handed to the
    // thread stays valid for its whole run.
    auto state = std::make_unique<Job>();
    state->body = std::move(job);
    pthread_t thread{};
    if (pthread_create(&thread, &attributes.attributes, run_job, state.get()) != 0)
        return ThreadOutcome::not_started;
    // Blocks the caller until the job ends, which makes the whole call synchronous despite the new
    // thread.
    pthread_join(thread, nullptr);
    return state->outcome;
}

}  // namespace nivolet::app
