#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "platform/system.h"
#include "shell/shell.h"

// Running with administrator rights: the lasting compatibility flag on the program's own executable, and
// an elevated relaunch now.
namespace nivolet::elevation {

// Under HKEY_CURRENT_USER; the flag is the value named by the program's own path.
inline constexpr std::string_view kLayersKey =
    "Software\\Microsoft\\Windows NT\\CurrentVersion\\AppCompatFlags\\Layers";
inline constexpr std::u16string_view kRunAsAdminData = u"~ RUNASADMIN";
inline constexpr std::string_view kRunAsAdminMarker = "RUNASADMIN";
inline constexpr std::string_view kRunAsVerb = "runas";
inline constexpr std::string_view kElevationRefused = "관리자 권한 실행이 취소되었습니다";

// A string value (REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ with its strings joined by line feeds) whose text,
// in upper case, holds "RUNASADMIN" anywhere.
bool counts_as_set(const platform::RegistryValue& value);

// REG_SZ "~ RUNASADMIN" with its terminating null.
platform::RegistryValue run_as_admin_value();

// The program's own executable path as text (unpaired surrogates replaced); empty when it cannot be had.
std::string exe_path_string(platform::ProcessApi& processes);

struct ElevationPlatform {
    platform::RegistryApi& registry;
    platform::ProcessApi& processes;
    platform::MessageApi& messages;
};

// Whether the flag is set; false whenever it cannot be read. Never creates the key.
bool run_as_admin_status(const ElevationPlatform& platform);

// Sets the flag (replacing whatever the value held) or removes the value; an error text when the key
// cannot be opened or created, the value cannot be written, or the own path cannot be had.
std::expected<void, std::string> set_run_as_admin(const ElevationPlatform& platform, bool enabled);

// Saves the window state, starts an elevated copy through "runas" and, when it has started, destroys
// every window and asks the application to exit with code 0. A refused or failed start answers
// kElevationRefused and leaves everything running.
std::expected<void, std::string> relaunch_as_admin(const ElevationPlatform& platform, shell::Shell& app);

}  // namespace nivolet::elevation
