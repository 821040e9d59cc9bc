#pragma once

#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "lib/online/online_platform.h"

namespace nivolet::online {

// The installer's file while it arrives: "Nivolet-update-" and 16 random hexadecimal digits, ".partial";
// every name of this stem and extension (earlier builds wrote "Nivolet-update.partial") is the program's.
inline constexpr std::string_view kPartialStem = "Nivolet-update";
inline constexpr std::string_view kPartialExtension = ".partial";

// True for the name of an installer's file while it arrives.
bool is_partial_name(std::string_view name);

// The installer as it arrives: into its digest and into a new file of this download's own, written
// through one handle, so that memory stays flat whatever its size and no other download's bytes or
// removal reach it. Only a verified body is kept, under the installer's name; on every other end the file
// is removed again.
class InstallerDownload {
public:
    // First removes from the folder what downloads that ended with their program left there: files of
    // the partial name that nothing has written for a minute.
    static std::expected<std::unique_ptr<InstallerDownload>, std::string> begin(
        const OnlinePlatform& platform, const std::filesystem::path& folder);
    ~InstallerDownload();
    InstallerDownload(const InstallerDownload&) = delete;
    InstallerDownload& operator=(const InstallerDownload&) = delete;

    // The body's sink; false once a write or the digest has failed.
    bool take(std::string_view piece);
    // The error text of the first failure of `take`.
    const std::optional<std::string>& failure() const { return failure_; }
    // Closes the file; the digest as lower-case hexadecimal text, or the error text.
    std::expected<std::string, std::string> finish();
    // True when the body began with the signature of a Windows Installer package.
    bool is_package() const;
    // Moves the finished file to its final name, over whatever had that name.
    std::expected<void, std::string> keep_as(const std::filesystem::path& path);

private:
    InstallerDownload(const OnlinePlatform& platform, std::filesystem::path partial,
                      std::unique_ptr<platform::WritableFile> file,
                      std::unique_ptr<platform::Sha256Stream> digest);

    const OnlinePlatform& platform_;
    std::filesystem::path partial_;
    std::unique_ptr<platform::WritableFile> file_;
    std::unique_ptr<platform::Sha256Stream> digest_;
    std::string head_;
    std::optional<std::string> failure_;
    bool kept_ = false;
};

}  // namespace nivolet::online
