#include "platform/linux/process_image.h"

#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <system_error>

#include "config/identity.h"

namespace nivolet::platform::linux_binding {
namespace {

constexpr std::string_view kWindowsExecutableExtension = ".exe";

}  // namespace

std::filesystem::path own_reported_image_path(const std::filesystem::path& real_executable) {
    std::string name(config::kMainExecutableName);
    name += kWindowsExecutableExtension;
    return real_executable.parent_path() / name;
}

std::expected<std::string, int> reported_image_path(std::uint32_t process_id) {
    if (process_id == 0) return std::unexpected(ESRCH);
    const auto link = std::filesystem::path("/proc") / std::to_string(process_id) / "exe";
    std::error_code error;
    const auto target = std::filesystem::read_symlink(link, error);
    if (error) return std::unexpected(error.value());
    if (process_id == static_cast<std::uint32_t>(getpid())) return own_reported_image_path(target).string();
    return target.string();
}

}  // namespace nivolet::platform::linux_binding
