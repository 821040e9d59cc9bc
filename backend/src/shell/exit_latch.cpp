/*
 * Keeps the code of the first exit request under a mutex; any later claim returns false and leaves
 * the code unchanged.
 */
#include "shell/exit_latch.h"

namespace nivolet::shell {

bool ExitLatch::claim(std::optional<int> code) {
    const std::lock_guard lock(mutex_);
    if (claimed_.exchange(true)) return false;
    code_ = code.value_or(0);
    return true;
}

int ExitLatch::code() const {
    const std::lock_guard lock(mutex_);
    return code_;
}

}  // namespace nivolet::shell
