/*
 * Wraps a real FileApi and, per kind of operation, makes calls fail with a chosen IoError instead
 * of reaching it, cuts writes short, or breaks directory listings off after some entries. Each
 * call first passes through enter, which logs its path and picks the failure; a one-shot failure
 * from fail_next wins over a standing one from fail and is used up, while a standing one repeats
 * until heal. The setters return the object so they can be chained. One mutex guards the settings
 * and the call log, and it is released before the real operation runs.
 */
#include "platform/sim/failing_files.h"

#include <algorithm>

namespace nivolet::platform::sim {

FailingFiles::FailingFiles(FileApi& real) : real_(real) {}

FailingFiles& FailingFiles::fail(FileOp operation, IoError error) {
    const std::lock_guard lock(mutex_);
    failures_[operation] = std::move(error);
    return *this;
}

FailingFiles& FailingFiles::fail_next(FileOp operation, IoError error) {
    const std::lock_guard lock(mutex_);
    next_failures_[operation] = std::move(error);
    return *this;
}

FailingFiles& FailingFiles::break_listings_after(std::size_t kept, IoError error) {
    const std::lock_guard lock(mutex_);
    broken_listing_ = BrokenListing{kept, std::move(error)};
    return *this;
}

FailingFiles& FailingFiles::fail_writes_after(std::size_t kept, IoError error) {
    const std::lock_guard lock(mutex_);
    short_write_ = ShortWrite{kept, std::move(error)};
    return *this;
}

FailingFiles& FailingFiles::heal() {
    const std::lock_guard lock(mutex_);
    // The call log is left as it is, so calls still reports what happened before healing.
    failures_.clear();
    next_failures_.clear();
    short_write_.reset();
    broken_listing_.reset();
    return *this;
}

std::vector<std::filesystem::path> FailingFiles::calls(FileOp operation) {
    const std::lock_guard lock(mutex_);
    // Returns a copy, so the caller's list does not change under later calls; an operation never
    // called yields an empty list.
    return calls_[operation];
}

std::optional<IoError> FailingFiles::enter(FileOp operation, const std::filesystem::path& path) {
    const std::lock_guard lock(mutex_);
    // The call is logged even when it then fails, so attempts can be counted.
    calls_[operation].push_back(path);
    if (const auto next = next_failures_.find(operation); next != next_failures_.end()) {
        IoError error = std::move(next->second);
        next_failures_.erase(next);
        return error;
    }
    const auto found = failures_.find(operation);
    if (found == failures_.end()) return std::nullopt;
    // A standing failure is copied, not moved, so it repeats on every later call.
    return found->second;
}

IoResult<std::string> FailingFiles::read_file(const std::filesystem::path& path, std::size_t max_bytes) {
    if (auto error = enter(FileOp::read_file, path)) return std::unexpected(std::move(*error));
    return real_.read_file(path, max_bytes);
}

IoResult<void> FailingFiles::write_file(const std::filesystem::path& path, std::string_view bytes) {
    if (auto error = enter(FileOp::write_file, path)) return std::unexpected(std::move(*error));
    std::optional<ShortWrite> short_write;
    {
        const std::lock_guard lock(mutex_);
        // The setting is copied under the lock so the real write runs without holding it.
        short_write = short_write_;
    }
    if (!short_write) return real_.write_file(path, bytes);
    // What was written before the failure stays on disk.
    (void)real_.write_file(path, bytes.substr(0, std::min(short_write->kept, bytes.size())));
    return std::unexpected(short_write->error);
}

IoResult<void> FailingFiles::create_new_file(const std::filesystem::path& path, std::string_view bytes) {
    if (auto error = enter(FileOp::create_new_file, path)) return std::unexpected(std::move(*error));
    return real_.create_new_file(path, bytes);
}

IoResult<void> FailingFiles::append_file(const std::filesystem::path& path, std::string_view bytes) {
    if (auto error = enter(FileOp::append_file, path)) return std::unexpected(std::move(*error));
    return real_.append_file(path, bytes);
}

IoResult<void> FailingFiles::replace_file(const std::filesystem::path& from,
                                          const std::filesystem::path& to) {
    // A replace is logged and matched under its destination, while a move is logged under its
    // source.
    if (auto error = enter(FileOp::replace_file, to)) return std::unexpected(std::move(*error));
    return real_.replace_file(from, to);
}

IoResult<void> FailingFiles::move_file(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (auto error = enter(FileOp::move_file, from)) return std::unexpected(std::move(*error));
    return real_.move_file(from, to);
}

IoResult<void> FailingFiles::remove_file(const std::filesystem::path& path) {
    if (auto error = enter(FileOp::remove_file, path)) return std::unexpected(std::move(*error));
    return real_.remove_file(path);
}

IoResult<void> FailingFiles::create_dir_all(const std::filesystem::path& path) {
    if (auto error = enter(FileOp::create_dir_all, path)) return std::unexpected(std::move(*error));
    return real_.create_dir_all(path);
}

IoResult<DirListing> FailingFiles::read_dir(const std::filesystem::path& path) {
    if (auto error = enter(FileOp::read_dir, path)) return std::unexpected(std::move(*error));
    auto listing = real_.read_dir(path);
    std::optional<BrokenListing> broken;
    {
        const std::lock_guard lock(mutex_);
        broken = broken_listing_;
    }
    // Failed listings, and those with no more entries than kept, pass through unchanged; kept 3 on
    // 5 entries leaves the first 3 and marks the listing broken off with the error.
    if (!listing || !broken || listing->entries.size() <= broken->kept) return listing;
    listing->entries.resize(broken->kept);
    listing->broken_off = broken->error;
    return listing;
}

}  // namespace nivolet::platform::sim
