#pragma once

#include <atomic>
#include <mutex>
#include <optional>

namespace nivolet::shell {

// At most one exit request is acted on per process and the first code wins: a relaunch destroys its
// windows (which makes the shell ask to exit by itself) and then asks to exit with its own code, and
// that must end the process once, with one exit event.
class ExitLatch {
public:
    // True for the first request only. A request without a code is the shell's own.
    bool claim(std::optional<int> code);
    bool claimed() const { return claimed_.load(); }
    // The code of the request that was acted on (the shell's own request counts as 0).
    int code() const;

private:
    std::atomic<bool> claimed_{false};
    mutable std::mutex mutex_;
    int code_ = 0;
};

}  // namespace nivolet::shell
