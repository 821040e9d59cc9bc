#pragma once

#include <cstddef>
#include <functional>

namespace nivolet::app {

// The application configuration is built on a thread with a stack of 8 MiB.
inline constexpr std::size_t kConfigurationStackBytes = 8 * 1024 * 1024;

enum class ThreadOutcome {
    finished,     // the job returned
    failed,       // the job ended abnormally (it threw)
    not_started,  // the thread could not be created
};

// Runs the job on a new thread with the given stack size and waits for it. std::thread cannot set a
// stack size, so this uses the pthreads attributes (the MinGW posix toolchain has them too).
ThreadOutcome run_on_thread_with_stack(std::size_t stack_bytes, std::function<void()> job);

}  // namespace nivolet::app
