/*
 * Creates a new file for writing and wraps its descriptor in a WritableFile. Its write loops until
 * every byte is out, and its close reports the close error. Each failure carries errno.
 */
#include "platform/linux/linux_writable_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/linux/file_descriptor.h"

namespace nivolet::platform::linux_binding {
namespace {

constexpr mode_t kNewFileMode = 0666;

std::unexpected<IoError> last_errno() {
    return std::unexpected(IoError::os(static_cast<std::uint32_t>(errno)));
}

class LinuxWritableFile final : public WritableFile {
public:
    explicit LinuxWritableFile(int fd) : file_(fd) {}

    IoResult<void> write(std::string_view bytes) override {
        while (!bytes.empty()) {
            // A short write leaves the rest of bytes for the next pass, and EINTR retries the same
            // pass.
            const ssize_t written = ::write(file_.get(), bytes.data(), bytes.size());
            if (written < 0) {
                if (errno == EINTR) continue;
                return last_errno();
            }
            bytes.remove_prefix(static_cast<std::size_t>(written));
        }
        return {};
    }

    IoResult<void> close() override {
        // Closing a file that is already closed succeeds, so close may be called more than once.
        if (!file_.valid()) return {};
        if (!file_.close()) return last_errno();
        return {};
    }

private:
    FileDescriptor file_;
};

}  // namespace

IoResult<std::unique_ptr<WritableFile>> LinuxWritableFiles::create_writable_file(
    const std::filesystem::path& path) {
    // O_EXCL fails with EEXIST when the name already exists, and O_NOFOLLOW refuses a final link;
    // the 0666 mode is further narrowed by the umask.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kNewFileMode);
    if (fd < 0) return last_errno();
    return std::make_unique<LinuxWritableFile>(fd);
}

}  // namespace nivolet::platform::linux_binding
