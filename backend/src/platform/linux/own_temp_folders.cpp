/*
 * Makes and clears the program's own temporary folders. make_own_temp_folder lets mkdtemp pick the
 * name. remove_stale_own_temp_folders opens the base once and lists it, then opens each matching
 * name relative to that descriptor without following links. It checks the folder and every entry
 * through left_files against one Staleness taken at the start, and only after that unlinks the
 * files and then the folder. Names are resolved from the opened folders, never looked up again by
 * path.
 */
#include "platform/linux/own_temp_folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/linux/file_descriptor.h"

namespace nivolet::platform::linux_binding {
namespace {

constexpr std::string_view kOwnFolderPrefix = "nivolet-";
constexpr std::string_view kOwnFolderPattern = "nivolet-XXXXXX";
constexpr std::size_t kUniqueLength = 6;
// The group and other permission bits; a folder with any of them set is not taken as the program's
// own.
constexpr mode_t kOpenToOthers = 077;

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

bool is_ascii_letter_or_digit(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Exactly the prefix followed by six ASCII letters or digits: five or seven characters after the
// prefix, or any other character among them, fail.
bool is_own_folder_name(std::string_view name) {
    if (!name.starts_with(kOwnFolderPrefix) || name.size() != kOwnFolderPrefix.size() + kUniqueLength)
        return false;
    const std::string_view unique = name.substr(kOwnFolderPrefix.size());
    return std::all_of(unique.begin(), unique.end(), is_ascii_letter_or_digit);
}

// The names in the open folder, "." and ".." left out; none when it cannot be listed to its end.
std::optional<std::vector<std::string>> entry_names(int folder) {
    // closedir closes the descriptor it was given, so a duplicate is listed and the caller's
    // descriptor stays open.
    const int listing = ::dup(folder);
    if (listing < 0) return std::nullopt;
    const std::unique_ptr<DIR, DirCloser> dir(::fdopendir(listing));
    if (!dir) {
        ::close(listing);
        return std::nullopt;
    }
    std::vector<std::string> names;
    for (;;) {
        // errno is cleared before each readdir because a null entry means either the end or a
        // failure, and only a set errno tells the two apart.
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (entry == nullptr) {
            if (errno != 0) return std::nullopt;
            return names;
        }
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
}

struct Staleness {
    uid_t user;
    timespec now;
    std::chrono::seconds age;

    bool holds(const struct stat& facts) const {
        // The file must be owned by the user and unchanged for at least age, counted in whole
        // seconds: with an age of 3600, a file last written 3600 seconds ago qualifies and one
        // written 3599 seconds ago does not.
        return facts.st_uid == user && now.tv_sec - facts.st_mtim.tv_sec >= age.count();
    }
};

// The files of a folder that a download of the user left, when it is one; none otherwise.
std::optional<std::vector<std::string>> left_files(int folder, const Staleness& stale) {
    struct stat facts {};
    // The folder itself must be a directory, closed to group and others, the user's own and stale
    // before its entries are listed at all.
    if (::fstat(folder, &facts) != 0 || !S_ISDIR(facts.st_mode) || (facts.st_mode & kOpenToOthers) != 0 ||
        !stale.holds(facts))
        return std::nullopt;
    auto names = entry_names(folder);
    if (!names) return std::nullopt;
    for (const auto& name : *names) {
        struct stat file {};
        // A single link, subfolder, file of another user or recent file keeps the whole folder,
        // and then none of its files are removed.
        if (::fstatat(folder, name.c_str(), &file, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(file.st_mode) ||
            !stale.holds(file))
            return std::nullopt;
    }
    return names;
}

}  // namespace

OsResult<std::filesystem::path> make_own_temp_folder(const std::filesystem::path& base) {
    // mkdtemp replaces the six X's in place and creates the folder with mode 0700.
    std::string folder = (base / kOwnFolderPattern).string();
    if (::mkdtemp(folder.data()) == nullptr)
        return std::unexpected(OsError{static_cast<std::uint32_t>(errno)});
    return std::filesystem::path(folder);
}

void remove_stale_own_temp_folders(const std::filesystem::path& base, std::chrono::seconds age) {
    const FileDescriptor base_folder(::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!base_folder.valid()) return;
    // The effective user is the one that owns the files this process creates.
    Staleness stale{::geteuid(), {}, age};
    // The time is read once, so every folder is judged against the same moment.
    if (::clock_gettime(CLOCK_REALTIME, &stale.now) != 0) return;
    const auto names = entry_names(base_folder.get());
    if (!names) return;
    for (const auto& name : *names) {
        if (!is_own_folder_name(name)) continue;
        // O_NOFOLLOW: a link of that name is refused, never followed.
        const FileDescriptor folder(
            ::openat(base_folder.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!folder.valid()) continue;
        const auto files = left_files(folder.get(), stale);
        if (!files) continue;
        // Failures here are ignored; a file that stays makes the removal of the folder below fail.
        for (const auto& file : *files) (void)::unlinkat(folder.get(), file.c_str(), 0);
        // Refused when anything arrived in the meantime.
        (void)::unlinkat(base_folder.get(), name.c_str(), AT_REMOVEDIR);
    }
}

}  // namespace nivolet::platform::linux_binding
