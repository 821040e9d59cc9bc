/*
 * Keeps a disk in two containers: `files_` maps each normalised path to its bytes, and `folders_`
 * holds normalised folder paths, with "/" always present. Every operation takes `mutex_`, turns
 * its path into a key with `key_of`, and checks with `cannot_hold_file` before a file is created.
 * Only then does it change the containers, so a refused call leaves the disk untouched. A
 * `MemoryWritableFile` shares the same mutex and map and finds its file again by key on each
 * write. Failures are reported with POSIX error numbers.
 */
#include "harness/memory_files.h"

namespace nivolet::fuzz {
namespace {

constexpr std::uint32_t kNoEntry = 2;     // ENOENT
constexpr std::uint32_t kExists = 17;     // EEXIST
constexpr std::uint32_t kNotFolder = 20;  // ENOTDIR
constexpr std::uint32_t kIsFolder = 21;   // EISDIR
constexpr std::uint32_t kTooLarge = 27;   // EFBIG

std::string key_of(const std::filesystem::path& path) {
    // Prefixing "/" makes every key absolute. Normalising then folds dots away, so "../x" becomes
    // "/x". Trailing slashes are dropped, so "a/./b/" gives "/a/b", while "/" on its own stays
    // "/".
    std::string key =
        std::filesystem::path("/").concat(path.generic_string()).lexically_normal().generic_string();
    while (key.size() > 1 && key.ends_with('/')) key.pop_back();
    return key;
}

std::string parent_of(const std::string& key) {
    const auto slash = key.rfind('/');
    // "/a/b" gives "/a", and "/a" gives "/". The root is its own parent, which ends the upward
    // walk in `create_dir_all`.
    return slash == 0 ? "/" : key.substr(0, slash);
}

}  // namespace

// Writes reach the file of its name while it has one.
class MemoryWritableFile final : public platform::WritableFile {
public:
    MemoryWritableFile(std::mutex& mutex, std::map<std::string, std::string>& files, std::string key)
        : mutex_(mutex), files_(files), key_(std::move(key)) {}

    // Takes the shared lock because writes can come from another thread. Once the key is gone, the
    // bytes are dropped and success is still returned. If a file is later made under the same
    // name, writes land in that new file.
    platform::IoResult<void> write(std::string_view bytes) override {
        const std::lock_guard lock(mutex_);
        const auto found = files_.find(key_);
        if (found != files_.end()) found->second += bytes;
        return {};
    }
    // There is nothing to flush, because each write already lands in the map.
    platform::IoResult<void> close() override { return {}; }

private:
    std::mutex& mutex_;
    std::map<std::string, std::string>& files_;
    std::string key_;
};

// Returns a copy taken under the lock. A folder, or a path with no file, gives no value.
std::optional<std::string> MemoryFiles::contents(const std::filesystem::path& path) {
    const std::lock_guard lock(mutex_);
    const auto found = files_.find(key_of(path));
    if (found == files_.end()) return std::nullopt;
    return found->second;
}

std::optional<platform::IoError> MemoryFiles::cannot_hold_file(const std::string& key) const {
    // The checks run in this order: a folder of that name, then a parent that is a file, then a
    // missing parent. Only the direct parent is checked.
    if (folders_.contains(key)) return platform::IoError::os(kIsFolder);
    const std::string parent = parent_of(key);
    if (files_.contains(parent)) return platform::IoError::os(kNotFolder);
    if (!folders_.contains(parent)) return platform::IoError::os(kNoEntry);
    return std::nullopt;
}

platform::IoResult<std::string> MemoryFiles::read_file(const std::filesystem::path& path,
                                                       std::size_t max_bytes) {
    const std::lock_guard lock(mutex_);
    const std::string key = key_of(path);
    if (folders_.contains(key)) return std::unexpected(platform::IoError::os(kIsFolder));
    const auto found = files_.find(key);
    if (found == files_.end()) return std::unexpected(platform::IoError::os(kNoEntry));
    // A file of exactly `max_bytes` bytes is still read. With a limit of 0, only an empty file can
    // be read.
    if (found->second.size() > max_bytes) return std::unexpected(platform::IoError::os(kTooLarge));
    return found->second;
}

platform::IoResult<void> MemoryFiles::write_file(const std::filesystem::path& path, std::string_view bytes) {
    const std::lock_guard lock(mutex_);
    const std::string key = key_of(path);
    if (auto refused = cannot_hold_file(key)) return std::unexpected(*refused);
    // Overwrites an existing file, or creates a new one.
    files_[key] = std::string(bytes);
    return {};
}

platform::IoResult<void> MemoryFiles::create_new_file(const std::filesystem::path& path,
                                                      std::string_view bytes) {
    const std::lock_guard lock(mutex_);
    const std::string key = key_of(path);
    // An existing entry is reported as EEXIST before any path check runs.
    if (files_.contains(key) || folders_.contains(key))
        return std::unexpected(platform::IoError::os(kExists));
    if (auto refused = cannot_hold_file(key)) return std::unexpected(*refused);
    files_[key] = std::string(bytes);
    return {};
}

platform::IoResult<void> MemoryFiles::append_file(const std::filesystem::path& path, std::string_view bytes) {
    const std::lock_guard lock(mutex_);
    const std::string key = key_of(path);
    if (auto refused = cannot_hold_file(key)) return std::unexpected(*refused);
    // `operator[]` creates the file empty when it is absent, so appending also creates.
    files_[key] += bytes;
    return {};
}

platform::IoResult<void> MemoryFiles::replace_file(const std::filesystem::path& from,
                                                   const std::filesystem::path& to) {
    const std::lock_guard lock(mutex_);
    const std::string source = key_of(from);
    const std::string target = key_of(to);
    const auto found = files_.find(source);
    // A folder as the source is not in `files_`, so it gives ENOENT rather than EISDIR.
    if (found == files_.end()) return std::unexpected(platform::IoError::os(kNoEntry));
    // Unlike `move_file`, this overwrites an existing file at the target.
    if (auto refused = cannot_hold_file(target)) return std::unexpected(*refused);
    std::string bytes = std::move(found->second);
    files_.erase(found);
    files_[target] = std::move(bytes);
    return {};
}

platform::IoResult<void> MemoryFiles::move_file(const std::filesystem::path& from,
                                                const std::filesystem::path& to) {
    const std::lock_guard lock(mutex_);
    const std::string source = key_of(from);
    const std::string target = key_of(to);
    // Only files move here: the targets make no folder where the rules move an entry.
    if (folders_.contains(source)) return std::unexpected(platform::IoError::os(kIsFolder));
    const auto found = files_.find(source);
    if (found == files_.end()) return std::unexpected(platform::IoError::os(kNoEntry));
    if (files_.contains(target) || folders_.contains(target))
        return std::unexpected(platform::IoError::os(kExists));
    if (auto refused = cannot_hold_file(target)) return std::unexpected(*refused);
    std::string bytes = std::move(found->second);
    files_.erase(found);
    files_[target] = std::move(bytes);
    return {};
}

platform::IoResult<void> MemoryFiles::remove_file(const std::filesystem::path& path) {
    const std::lock_guard lock(mutex_);
    const std::string key = key_of(path);
    if (folders_.contains(key)) return std::unexpected(platform::IoError::os(kIsFolder));
    // `erase` returns 0 when no file had the key.
    if (files_.erase(key) == 0) return std::unexpected(platform::IoError::os(kNoEntry));
    return {};
}

platform::IoResult<void> MemoryFiles::create_dir_all(const std::filesystem::path& path) {
    const std::lock_guard lock(mutex_);
    std::string key = key_of(path);
    std::vector<std::string> missing;
    // Walks upward, collecting each missing level until an existing folder is reached. For
    // "/a/b/c" on an empty disk, it collects "/a/b/c", "/a/b" and "/a".
    while (!folders_.contains(key)) {
        // Returns before anything is inserted, so hitting a file along the way creates no folders.
        if (files_.contains(key)) return std::unexpected(platform::IoError::os(kNotFolder));
        missing.push_back(key);
        key = parent_of(key);
    }
    folders_.insert(missing.begin(), missing.end());
    return {};
}

platform::IoResult<platform::DirListing> MemoryFiles::read_dir(const std::filesystem::path& path) {
    const std::lock_guard lock(mutex_);
    const std::string key = key_of(path);
    if (files_.contains(key)) return std::unexpected(platform::IoError::os(kNotFolder));
    if (!folders_.contains(key)) return std::unexpected(platform::IoError::os(kNoEntry));
    platform::DirListing listing;
    const auto add_if_child = [&](const std::string& name) {
        // The root is skipped because its parent is itself, which would list it as its own child.
        if (name != "/" && parent_of(name) == key)
            listing.entries.push_back({std::filesystem::path(name).filename()});
    };
    // Lists folders first and then files, each group in sorted key order. Only final names are
    // kept.
    for (const auto& folder : folders_) add_if_child(folder);
    for (const auto& [file, bytes] : files_) add_if_child(file);
    return listing;
}

platform::IoResult<std::unique_ptr<platform::WritableFile>> MemoryFiles::create_writable_file(
    const std::filesystem::path& path) {
    const std::lock_guard lock(mutex_);
    std::string key = key_of(path);
    if (files_.contains(key) || folders_.contains(key))
        return std::unexpected(platform::IoError::os(kExists));
    if (auto refused = cannot_hold_file(key)) return std::unexpected(*refused);
    // Registers the empty file before handing out the writer, so the writer's first write finds
    // its key.
    files_[key] = std::string();
    return std::make_unique<MemoryWritableFile>(mutex_, files_, std::move(key));
}

}  // namespace nivolet::fuzz
