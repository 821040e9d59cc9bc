#pragma once

#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "lib/online/online_platform.h"

namespace nivolet::online {

inline constexpr std::string_view kInstallerPartialName = "Nivolet-update.partial";

// The installer as it arrives: into its digest and, a batch at a time, into a new file of its own, so that
// memory stays flat whatever its size. Only a verified body is kept, under the installer's name; on every
// other end the file is removed again.
class InstallerDownload {
public:
    static std::expected<std::unique_ptr<InstallerDownload>, std::string> begin(
        const OnlinePlatform& platform, std::filesystem::path partial);
    ~InstallerDownload();
    InstallerDownload(const InstallerDownload&) = delete;
    InstallerDownload& operator=(const InstallerDownload&) = delete;

    // The body's sink; false once a write or the digest has failed.
    bool take(std::string_view piece);
    // The error text of the first failure of `take`.
    const std::optional<std::string>& failure() const { return failure_; }
    // Writes what is left; the digest as lower-case hexadecimal text, or the error text.
    std::expected<std::string, std::string> finish();
    // True when the body began with the signature of a Windows Installer package.
    bool is_package() const;
    // Moves the file to its final name, over whatever had that name.
    std::expected<void, std::string> keep_as(const std::filesystem::path& path);

private:
    InstallerDownload(const OnlinePlatform& platform, std::filesystem::path partial,
                      std::unique_ptr<platform::Sha256Stream> digest);
    bool write_batch();

    const OnlinePlatform& platform_;
    std::filesystem::path partial_;
    std::unique_ptr<platform::Sha256Stream> digest_;
    std::string batch_;
    std::string head_;
    std::optional<std::string> failure_;
    bool kept_ = false;
};

}  // namespace nivolet::online
