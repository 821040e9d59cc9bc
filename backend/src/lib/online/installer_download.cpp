#include "lib/online/installer_download.h"

#include "lib/errors/error_text.h"
#include "lib/online/installer.h"

namespace nivolet::online {
namespace {

constexpr std::size_t kWriteBatchBytes = 1024 * 1024;
constexpr std::size_t kSignatureBytes = 8;

std::string digest_error_text(const OnlinePlatform& platform, platform::OsError error) {
    return "SHA-256 " + errors::win32_error_text(platform.messages, error);
}

}  // namespace

std::expected<std::unique_ptr<InstallerDownload>, std::string> InstallerDownload::begin(
    const OnlinePlatform& platform, std::filesystem::path partial) {
    auto digest = platform.crypto.begin_sha256();
    if (!digest) return std::unexpected(digest_error_text(platform, digest.error()));
    // A leftover of an earlier download that ended with the program; never written through.
    (void)platform.files.remove_file(partial);
    if (auto created = platform.files.create_new_file(partial, ""); !created)
        return std::unexpected(errors::io_error_text(platform.messages, created.error()));
    return std::unique_ptr<InstallerDownload>(
        new InstallerDownload(platform, std::move(partial), std::move(*digest)));
}

InstallerDownload::InstallerDownload(const OnlinePlatform& platform, std::filesystem::path partial,
                                     std::unique_ptr<platform::Sha256Stream> digest)
    : platform_(platform), partial_(std::move(partial)), digest_(std::move(digest)) {
    batch_.reserve(kWriteBatchBytes);
}

InstallerDownload::~InstallerDownload() {
    if (!kept_) (void)platform_.files.remove_file(partial_);
}

bool InstallerDownload::take(std::string_view piece) {
    if (failure_) return false;
    if (head_.size() < kSignatureBytes) head_.append(piece.substr(0, kSignatureBytes - head_.size()));
    if (auto added = digest_->update(piece); !added) {
        failure_ = digest_error_text(platform_, added.error());
        return false;
    }
    while (!piece.empty()) {
        const std::size_t room = kWriteBatchBytes - batch_.size();
        batch_.append(piece.substr(0, room));
        piece.remove_prefix(std::min(room, piece.size()));
        if (batch_.size() == kWriteBatchBytes && !write_batch()) return false;
    }
    return true;
}

bool InstallerDownload::write_batch() {
    if (auto written = platform_.files.append_file(partial_, batch_); !written) {
        failure_ = errors::io_error_text(platform_.messages, written.error());
        return false;
    }
    batch_.clear();
    return true;
}

std::expected<std::string, std::string> InstallerDownload::finish() {
    if (!batch_.empty() && !write_batch()) return std::unexpected(*failure_);
    const auto digest = digest_->finish();
    if (!digest) return std::unexpected(digest_error_text(platform_, digest.error()));
    return hex_lower(*digest);
}

bool InstallerDownload::is_package() const { return is_installer_package(head_); }

std::expected<void, std::string> InstallerDownload::keep_as(const std::filesystem::path& path) {
    if (auto moved = platform_.files.replace_file(partial_, path); !moved)
        return std::unexpected(errors::io_error_text(platform_.messages, moved.error()));
    kept_ = true;
    return {};
}

}  // namespace nivolet::online
