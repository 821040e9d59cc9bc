#pragma once

#include <expected>
#include <functional>
#include <string>

namespace nivolet::shell {

// Runs blocking work off the main thread. Work never waits for other work to finish first: a long
// download must not hold back a window placement.
class AsyncRuntime {
public:
    virtual ~AsyncRuntime() = default;
    // The runtime's description of why the work cannot run (no thread could be started for it); the job
    // is then dropped without running.
    [[nodiscard]] virtual std::expected<void, std::string> spawn_blocking(std::function<void()> job) = 0;
};

}  // namespace nivolet::shell
