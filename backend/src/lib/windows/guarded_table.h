#pragma once

#include <mutex>

namespace nivolet::windows {

// A table behind one lock. A holder that fails while it holds the lock leaves the table in an unknown
// state, so from then on the table counts as broken and nobody reaches it.
template <class Table>
class GuardedTable {
public:
    // Runs `body` with the table under the lock; false, without running it, when the table is broken.
    // An exception from `body` breaks the table and goes on to the caller.
    template <class Body>
    bool with_lock(Body&& body) {
        const std::lock_guard lock(mutex_);
        if (broken_) return false;
        try {
            body(table_);
        } catch (...) {
            broken_ = true;
            throw;
        }
        return true;
    }

private:
    std::mutex mutex_;
    bool broken_ = false;
    Table table_;
};

}  // namespace nivolet::windows
