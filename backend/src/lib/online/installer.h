#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "lib/online/online_platform.h"

namespace nivolet::online {

inline constexpr std::string_view kDigestMismatchText = "무결성 검증 실패(SHA-256 불일치) — 설치 중단";

inline constexpr std::string_view kInstallerPackageName = "Nivolet-update.msi";
inline constexpr std::string_view kInstallerProgramName = "Nivolet-update-setup.exe";

// Each byte as two lower-case hexadecimal digits, high digit first.
std::string hex_lower(std::span<const std::uint8_t> bytes);

// The expected digest, trimmed of white space, against the computed lower-case one: same length, equal
// bytes once "A" to "Z" are read as "a" to "z".
bool digest_matches(std::string_view computed_lower_hex, std::string_view expected);

// True when the bytes begin with the compound-file signature of a Windows Installer package.
bool is_installer_package(std::string_view bytes);

struct DownloadedInstaller {
    std::filesystem::path path;
    bool package = false;  // a Windows Installer package, started through msiexec
};

// Downloads the installer into a new file of the user's own temporary folder and into its digest as it
// arrives, and keeps it under the installer's name once the digest matches; or the error text.
std::expected<DownloadedInstaller, std::string> download_and_verify_update(const OnlinePlatform& platform,
                                                                           const std::string& url,
                                                                           std::string_view expected_digest);

// Starts the installer without waiting: a package through msiexec from the system folder, by its full
// path, with "/i" and the package; any other installer as the program itself. The I/O error text on failure.
std::expected<void, std::string> start_installer(const OnlinePlatform& platform,
                                                 const DownloadedInstaller& installer);

}  // namespace nivolet::online
