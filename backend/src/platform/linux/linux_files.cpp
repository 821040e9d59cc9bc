/*
 * Implements FileApi with POSIX calls and turns each failure into an IoError carrying errno.
 * Descriptors are held in FileDescriptor. read_file bounds how much it reads. append_file cuts
 * back a failed append. replace_file may overwrite its target, while move_file refuses to.
 * read_dir reports how long ago each entry was written.
 */
#include "platform/linux/linux_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <memory>
#include <optional>
#include <system_error>

#include "platform/linux/file_descriptor.h"

namespace nivolet::platform::linux_binding {
namespace {

// The process umask still takes its bits off this mode.
constexpr mode_t kNewFileMode = 0666;
constexpr std::size_t kReadChunk = 64 * 1024;

// Reads errno when called, so it must come straight after the failing call, before anything else
// can change errno.
std::unexpected<IoError> last_errno() {
    return std::unexpected(IoError::os(static_cast<std::uint32_t>(errno)));
}

// A write may take only part of the bytes, so the loop resumes after the last byte written; EINTR
// retries the same write.
IoResult<void> write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return last_errno();
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

IoResult<void> write_with_flags(const std::filesystem::path& path, std::string_view bytes, int flags) {
    // O_CLOEXEC keeps the descriptor out of programs spawned later.
    FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | flags, kNewFileMode));
    if (!file.valid()) return last_errno();
    if (auto written = write_all(file.get(), bytes); !written) return written;
    // A write error may first show at close, so its result is checked.
    if (!file.close()) return last_errno();
    return {};
}

// Each write lands at the end of the file as it then is (another copy of the program may append too), so
// the append began where its first write did.
IoResult<void> append_whole(int fd, std::string_view bytes) {
    std::optional<off_t> began;
    std::size_t done = 0;
    while (done < bytes.size()) {
        // With O_APPEND each write goes to the end of the file as it stands at that moment.
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            // A failure after some bytes landed cuts the file back to where this append began. The
            // ftruncate result is ignored; the write error is what is returned.
            if (began) (void)::ftruncate(fd, *began);
            return std::unexpected(IoError::os(static_cast<std::uint32_t>(error)));
        }
        // After the first write the offset stands just past its bytes, so subtracting their count
        // gives the start. A 100-byte file and a first write of 40 leave the offset at 140, so
        // began is 100.
        if (!began) began = ::lseek(fd, 0, SEEK_CUR) - written;
        done += static_cast<std::size_t>(written);
    }
    return {};
}

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

// How long ago the folder's entry was last written; absent when it cannot be read.
std::optional<std::chrono::seconds> written_ago(DIR* dir, const char* name) {
    struct stat facts {};
    timespec now{};
    // AT_SYMLINK_NOFOLLOW reads a link's own time, not its target's.
    if (::fstatat(::dirfd(dir), name, &facts, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
    if (::clock_gettime(CLOCK_REALTIME, &now) != 0) return std::nullopt;
    // A modification time in the future gives 0 rather than a negative age.
    return std::chrono::seconds(std::max<std::int64_t>(0, now.tv_sec - facts.st_mtim.tv_sec));
}

}  // namespace

IoResult<std::string> LinuxFiles::read_file(const std::filesystem::path& path, std::size_t max_bytes) {
    // O_NONBLOCK: opening a pipe with no writer, or a device, never waits; a regular file reads the same.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!file.valid()) return last_errno();
    struct stat facts {};
    if (::fstat(file.get(), &facts) != 0) return last_errno();
    if (S_ISDIR(facts.st_mode)) return std::unexpected(IoError::os(EISDIR));
    if (!S_ISREG(facts.st_mode)) return std::unexpected(IoError::os(EINVAL));
    // A file whose stated size is over the bound fails at once, before any read.
    if (static_cast<std::uintmax_t>(facts.st_size) > max_bytes) return std::unexpected(IoError::os(EFBIG));
    // The size is only a hint (a file in /proc says 0, another writer may append): the read itself stops
    // one byte past the bound.
    std::string bytes;
    std::array<char, kReadChunk> chunk{};
    for (;;) {
        const std::size_t room = max_bytes - bytes.size();
        // Once less than a chunk of room is left, one byte more than the room is asked for. This
        // tells a file that outgrew the bound from one that exactly fills it. With max 10 and
        // nothing read yet, 11 bytes are asked, and getting 11 fails with EFBIG.
        const std::size_t wanted = room < chunk.size() ? room + 1 : chunk.size();
        const ssize_t got = ::read(file.get(), chunk.data(), wanted);
        if (got < 0) {
            if (errno == EINTR) continue;
            return last_errno();
        }
        // A read of 0 marks the end of the file.
        if (got == 0) return bytes;
        bytes.append(chunk.data(), static_cast<std::size_t>(got));
        if (bytes.size() > max_bytes) return std::unexpected(IoError::os(EFBIG));
    }
}

IoResult<void> LinuxFiles::write_file(const std::filesystem::path& path, std::string_view bytes) {
    return write_with_flags(path, bytes, O_TRUNC);
}

IoResult<void> LinuxFiles::create_new_file(const std::filesystem::path& path, std::string_view bytes) {
    return write_with_flags(path, bytes, O_EXCL | O_NOFOLLOW);
}

IoResult<void> LinuxFiles::append_file(const std::filesystem::path& path, std::string_view bytes) {
    FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, kNewFileMode));
    if (!file.valid()) return last_errno();
    if (auto written = append_whole(file.get(), bytes); !written) return written;
    if (!file.close()) return last_errno();
    return {};
}

IoResult<void> LinuxFiles::replace_file(const std::filesystem::path& from, const std::filesystem::path& to) {
    {
        // The source's data is synced before the rename, so the target name never points at data
        // still in memory only.
        FileDescriptor file(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
        if (!file.valid()) return last_errno();
        if (::fsync(file.get()) != 0) return last_errno();
    }
    // rename replaces an existing target in one step.
    if (::rename(from.c_str(), to.c_str()) != 0) return last_errno();
    // The rename itself reaches the disk with the folder's entry; a folder that cannot be synced still
    // holds the new file.
    const std::filesystem::path folder = to.has_parent_path() ? to.parent_path() : std::filesystem::path(".");
    FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.valid()) (void)::fsync(dir.get());
    return {};
}

IoResult<void> LinuxFiles::move_file(const std::filesystem::path& from, const std::filesystem::path& to) {
    // With RENAME_NOREPLACE an existing target fails with EEXIST rather than being overwritten.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
    // EINVAL or ENOSYS mean the flag is not available; any other error is final.
    if (errno != EINVAL && errno != ENOSYS) return last_errno();
    // A file system without RENAME_NOREPLACE: a hard link refuses an existing name as well.
    if (::link(from.c_str(), to.c_str()) != 0) return last_errno();
    // If unlink fails, the file stays under both names.
    if (::unlink(from.c_str()) != 0) return last_errno();
    return {};
}

IoResult<void> LinuxFiles::remove_file(const std::filesystem::path& path) {
    if (::unlink(path.c_str()) != 0) return last_errno();
    return {};
}

IoResult<void> LinuxFiles::create_dir_all(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::create_directories(path, error);
    // create_directories also succeeds when the folder already exists.
    if (error) return std::unexpected(IoError::os(static_cast<std::uint32_t>(error.value())));
    return {};
}

IoResult<DirListing> LinuxFiles::read_dir(const std::filesystem::path& path) {
    const std::unique_ptr<DIR, DirCloser> dir(::opendir(path.c_str()));
    if (!dir) return last_errno();
    DirListing listing;
    for (;;) {
        // readdir answers null both at the end and on error; setting errno to 0 beforehand tells
        // the two apart.
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (entry == nullptr) {
            // Entries read before the error are kept, and broken_off marks the listing as
            // incomplete.
            if (errno != 0) listing.broken_off = IoError::os(static_cast<std::uint32_t>(errno));
            return listing;
        }
        const std::string_view name = entry->d_name;
        // The . and .. entries are never listed.
        if (name == "." || name == "..") continue;
        listing.entries.push_back(
            DirEntry{std::filesystem::path(name), written_ago(dir.get(), entry->d_name)});
    }
}

}  // namespace nivolet::platform::linux_binding
