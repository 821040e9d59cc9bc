#pragma once

#include <functional>

namespace nivolet::shell {

// Runs blocking work off the main thread. Work never waits for other work to finish first: a long
// download must not hold back a window placement.
class AsyncRuntime {
public:
    virtual ~AsyncRuntime() = default;
    virtual void spawn_blocking(std::function<void()> job) = 0;
};

}  // namespace nivolet::shell
