/*
 * Streams an installer body into a uniquely named partial file while feeding the same bytes to a
 * SHA-256 digest. begin sweeps stale partials, names a new file from random bytes and opens it.
 * take is the per-piece sink, finish closes the file and returns the hex digest, and keep_as
 * renames the file into place. Unless keep_as has succeeded, the destructor removes the partial
 * file, so any early return by a caller leaves nothing behind.
 */
#include "lib/online/installer_download.h"

#include <array>
#include <cstdint>

#include "lib/errors/error_text.h"
#include "lib/online/installer.h"

namespace nivolet::online {
namespace {

// Only this many leading bytes are kept in head_, which is enough for is_package to test the
// signature.
constexpr std::size_t kSignatureBytes = 8;
// Eight random bytes become the 16 hexadecimal digits of the partial name.
constexpr std::size_t kPartialRandomBytes = 8;

std::string digest_error_text(const OnlinePlatform& platform, platform::OsError error) {
    return "SHA-256 " + errors::win32_error_text(platform.messages, error);
}

// Another download that is still running wrote its file far more recently, and where the system can
// refuse it (Windows), its open file cannot be removed at all.
void remove_leftover_partials(const OnlinePlatform& platform, const std::filesystem::path& folder) {
    const auto listing = platform.files.read_dir(folder);
    if (!listing) return;
    for (const auto& entry : listing->entries) {
        if (!is_partial_name(entry.name.string())) continue;
        // An entry whose write age is unknown is kept as well, not only one written recently.
        if (!entry.written_ago || *entry.written_ago < platform::kDownloadLeftoverAge) continue;
        (void)platform.files.remove_file(folder / entry.name);
    }
}

std::expected<std::string, std::string> new_partial_name(const OnlinePlatform& platform) {
    std::array<std::uint8_t, kPartialRandomBytes> random{};
    if (auto made = platform.crypto.random_bytes(random); !made)
        return std::unexpected(errors::win32_error_text(platform.messages, made.error()));
    // hex_lower turns the 8 random bytes into 16 digits between the stem and the extension, so two
    // downloads never share a file in practice.
    return std::string(kPartialStem) + "-" + hex_lower(random) + std::string(kPartialExtension);
}

}  // namespace

bool is_partial_name(std::string_view name) {
    return name.starts_with(kPartialStem) && name.ends_with(kPartialExtension);
}

std::expected<std::unique_ptr<InstallerDownload>, std::string> InstallerDownload::begin(
    const OnlinePlatform& platform, const std::filesystem::path& folder) {
    // The digest is started before any file work, so a hashing failure ends begin before anything
    // is swept or created.
    auto digest = platform.crypto.begin_sha256();
    if (!digest) return std::unexpected(digest_error_text(platform, digest.error()));
    // The sweep runs before the new file exists, so it can only reach files left by earlier
    // downloads.
    remove_leftover_partials(platform, folder);
    const auto name = new_partial_name(platform);
    if (!name) return std::unexpected(name.error());
    auto partial = folder / *name;
    auto file = platform.writable_files.create_writable_file(partial);
    if (!file) return std::unexpected(errors::io_error_text(platform.messages, file.error()));
    return std::unique_ptr<InstallerDownload>(
        new InstallerDownload(platform, std::move(partial), std::move(*file), std::move(*digest)));
}

InstallerDownload::InstallerDownload(const OnlinePlatform& platform, std::filesystem::path partial,
                                     std::unique_ptr<platform::WritableFile> file,
                                     std::unique_ptr<platform::Sha256Stream> digest)
    : platform_(platform), partial_(std::move(partial)), file_(std::move(file)), digest_(std::move(digest)) {}

InstallerDownload::~InstallerDownload() {
    // After keep_as the partial path no longer names this file, so nothing is removed.
    if (kept_) return;
    // Closed first: an open file cannot be removed everywhere.
    file_.reset();
    (void)platform_.files.remove_file(partial_);
}

bool InstallerDownload::take(std::string_view piece) {
    // Once a failure is recorded, every later piece is refused, so failure_ keeps the first cause.
    if (failure_) return false;
    // Adds only the bytes still missing from the first eight: with 5 held and a 10-byte piece,
    // substr(0, 3) adds 3, and a shorter piece adds all of itself.
    if (head_.size() < kSignatureBytes) head_.append(piece.substr(0, kSignatureBytes - head_.size()));
    // The piece is hashed before it is written, so a piece the digest rejects never reaches the
    // file.
    if (auto added = digest_->update(piece); !added) {
        failure_ = digest_error_text(platform_, added.error());
        return false;
    }
    if (auto written = file_->write(piece); !written) {
        failure_ = errors::io_error_text(platform_.messages, written.error());
        return false;
    }
    return true;
}

std::expected<std::string, std::string> InstallerDownload::finish() {
    // The file is closed before the digest is read, so a failed close fails the download even when
    // every write succeeded.
    if (auto closed = file_->close(); !closed)
        return std::unexpected(errors::io_error_text(platform_.messages, closed.error()));
    const auto digest = digest_->finish();
    if (!digest) return std::unexpected(digest_error_text(platform_, digest.error()));
    return hex_lower(*digest);
}

bool InstallerDownload::is_package() const { return is_installer_package(head_); }

std::expected<void, std::string> InstallerDownload::keep_as(const std::filesystem::path& path) {
    // kept_ is set only after a successful move, so after a failed move the destructor still
    // removes the partial file.
    if (auto moved = platform_.files.replace_file(partial_, path); !moved)
        return std::unexpected(errors::io_error_text(platform_.messages, moved.error()));
    kept_ = true;
    return {};
}

}  // namespace nivolet::online
