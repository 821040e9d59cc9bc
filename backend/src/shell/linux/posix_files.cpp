/*
 * Implements PosixFiles on raw POSIX calls, with every descriptor opened close-on-exec and held by
 * a Descriptor that closes it when it leaves scope. Failures become IoError::os carrying errno, or
 * the std::error_code value when creating folders. Reads and writes retry when a signal interrupts
 * them (EINTR). Writes loop until every byte is accepted, because write may take fewer bytes than
 * asked.
 */
#include "shell/linux/posix_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace nivolet::shell::linux_desktop {

namespace {

// New files get this mode before the process umask is applied.
constexpr mode_t kFileMode = 0644;
constexpr std::size_t kChunk = 64 * 1024;

// Must run straight after the failing call, before anything else can overwrite errno.
platform::IoError last_error() { return platform::IoError::os(static_cast<std::uint32_t>(errno)); }

// Owns one file descriptor; a negative one, from a failed open, is not closed. Copying is deleted
// so that each descriptor is closed only once.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// After a partial write the view drops the bytes already written and the loop writes the rest. An
// empty input writes nothing and succeeds.
platform::IoResult<void> write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const auto written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(last_error());
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

// Creates the file when it is missing. `flags` adds O_TRUNC to replace the contents or O_APPEND to
// add at the end.
platform::IoResult<void> write_with_flags(const std::filesystem::path& path, std::string_view bytes,
                                          int flags) {
    const Descriptor fd(::open(path.c_str(), flags | O_WRONLY | O_CREAT | O_CLOEXEC, kFileMode));
    if (fd.get() < 0) return std::unexpected(last_error());
    return write_all(fd.get(), bytes);
}

}  // namespace

platform::IoResult<std::string> PosixFiles::read_file(const std::filesystem::path& path) {
    const Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) return std::unexpected(last_error());
    std::string text;
    // A 64 KiB stack buffer; reading runs until end of file, so the file size need not be known
    // beforehand.
    char buffer[kChunk];
    for (;;) {
        const auto got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(last_error());
        }
        if (got == 0) return text;
        text.append(buffer, static_cast<std::size_t>(got));
    }
}

platform::IoResult<void> PosixFiles::write_file(const std::filesystem::path& path, std::string_view bytes) {
    return write_with_flags(path, bytes, O_TRUNC);
}

platform::IoResult<void> PosixFiles::append_file(const std::filesystem::path& path, std::string_view bytes) {
    return write_with_flags(path, bytes, O_APPEND);
}

// Flushes `from` with fsync before renaming it over `to`, so its data is on disk before the name
// changes. rename replaces `to` in one step.
platform::IoResult<void> PosixFiles::replace_file(const std::filesystem::path& from,
                                                  const std::filesystem::path& to) {
    {
        const Descriptor fd(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
        if (fd.get() < 0) return std::unexpected(last_error());
        if (::fsync(fd.get()) != 0) return std::unexpected(last_error());
    }
    if (::rename(from.c_str(), to.c_str()) != 0) return std::unexpected(last_error());
    return {};
}

// unlink fails with ENOENT for a missing file; XdgAutostart::disable treats that as success.
platform::IoResult<void> PosixFiles::remove_file(const std::filesystem::path& path) {
    if (::unlink(path.c_str()) != 0) return std::unexpected(last_error());
    return {};
}

// create_directories succeeds when the folder already exists.
platform::IoResult<void> PosixFiles::create_dir_all(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::create_directories(path, error);
    if (error) return std::unexpected(platform::IoError::os(static_cast<std::uint32_t>(error.value())));
    return {};
}

// Returns names only, relative to `path`, in readdir's order, which is unspecified; "." and ".."
// are dropped.
platform::IoResult<std::vector<platform::DirEntry>> PosixFiles::read_dir(const std::filesystem::path& path) {
    DIR* dir = ::opendir(path.c_str());
    if (!dir) return std::unexpected(last_error());
    std::vector<platform::DirEntry> entries;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        entries.push_back({std::filesystem::path(name)});
    }
    ::closedir(dir);
    return entries;
}

}  // namespace nivolet::shell::linux_desktop
