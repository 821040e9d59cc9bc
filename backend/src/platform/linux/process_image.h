#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/os_error.h"

namespace nivolet::platform::linux_binding {

// The program's own process is reported under the product's executable name with the Windows extension,
// in the folder it runs from, so that the pages' own-window test knows its windows on Linux as well.
std::filesystem::path own_reported_image_path(const std::filesystem::path& real_executable);

// The image path of a process as the binding reports it: where it was started from (/proc/PID/exe, without
// the mark the kernel adds once that file is replaced), or the errno of the failure.
std::expected<std::string, int> reported_image_path(std::uint32_t process_id);

}  // namespace nivolet::platform::linux_binding
