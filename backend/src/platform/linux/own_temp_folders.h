#pragma once

#include <chrono>
#include <filesystem>

#include "platform/os_error.h"

// The program's own folders in a temporary folder that every user may share: "nivolet-" and six letters
// or digits, made by mkdtemp, so that they are new, the user's own and closed to everyone else (0700).
namespace nivolet::platform::linux_binding {

// A new folder of the program's own in `base`; the failure carries errno.
OsResult<std::filesystem::path> make_own_temp_folder(const std::filesystem::path& base);

// Removes the folders of the program's own in `base` that a download of this user left: the user's own,
// closed to everyone else, holding only files of the user's own (no link, no folder), and with nothing in
// them written for `age`. Nothing is followed through a link; what cannot be removed stays.
void remove_stale_own_temp_folders(const std::filesystem::path& base, std::chrono::seconds age);

}  // namespace nivolet::platform::linux_binding
