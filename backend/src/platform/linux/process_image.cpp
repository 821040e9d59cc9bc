#include "platform/linux/process_image.h"

#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "config/identity.h"

namespace nivolet::platform::linux_binding {
namespace {

constexpr std::string_view kWindowsExecutableExtension = ".exe";
// Enough for most image paths; a longer one is read again with room to spare.
constexpr std::size_t kFirstLinkCapacity = 256;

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
    if (process_id == static_cast<std::uint32_t>(getpid())) return own_reported_image_path(target).string();
    return target;
}

}  // namespace nivolet::platform::linux_binding
