#include "platform/linux/process_image.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "config/identity.h"

namespace nivolet::platform::linux_binding {
namespace {

constexpr std::string_view kWindowsExecutableExtension = ".exe";
// Enough for most image paths; a longer one is read again with room to spare.
constexpr std::size_t kFirstLinkCapacity = 256;
// The kernel's mark on the image link of a process whose executable was deleted or replaced since it
// started, as a package upgrade of a running program does.
constexpr std::string_view kDeletedMark = " (deleted)";

// The path the program was started from: the link less the kernel's mark, unless the file there is the
// very image the process runs, named so itself.
std::string without_deleted_mark(std::string target, const std::string& link) {
    if (!target.ends_with(kDeletedMark)) return target;
    struct stat named {};
    struct stat running {};
    const bool named_so = stat(target.c_str(), &named) == 0 && stat(link.c_str(), &running) == 0 &&
                          named.st_dev == running.st_dev && named.st_ino == running.st_ino;
    if (!named_so) target.resize(target.size() - kDeletedMark.size());
    return target;
}

}  // namespace

std::filesystem::path own_reported_image_path(const std::filesystem::path& real_executable) {
    std::string name(config::kMainExecutableName);
    name += kWindowsExecutableExtension;
    return real_executable.parent_path() / name;
}

std::expected<std::string, int> reported_image_path(std::uint32_t process_id) {
    if (process_id == 0) return std::unexpected(ESRCH);
    // One system call: a window list resolves the image of every window it lists.
    const std::string link = "/proc/" + std::to_string(process_id) + "/exe";
    std::string target(kFirstLinkCapacity, '\0');
    while (true) {
        const auto length = readlink(link.c_str(), target.data(), target.size());
        if (length < 0) return std::unexpected(errno);
        if (static_cast<std::size_t>(length) < target.size()) {
            target.resize(static_cast<std::size_t>(length));
            break;
        }
        target.resize(target.size() * 2);
    }
    target = without_deleted_mark(std::move(target), link);
    if (process_id == static_cast<std::uint32_t>(getpid())) return own_reported_image_path(target).string();
    return target;
}

}  // namespace nivolet::platform::linux_binding
