/*
 * Downloads an update installer, checks its SHA-256 digest and starts it.
 * download_and_verify_update opens an InstallerDownload in the temporary folder and streams the
 * HTTP body into it through take. finish then yields the digest, which digest_matches compares
 * with the expected one. Only after that does keep_as move the file to a fixed name chosen by
 * is_package. start_installer takes the returned path and kind: it runs msiexec for a package and
 * the file itself otherwise.
 */
#include "lib/online/installer.h"

#include "lib/errors/error_text.h"
#include "lib/online/installer_download.h"
#include "lib/text/whitespace.h"

namespace nivolet::online {
namespace {

constexpr std::string_view kCompoundFileSignature = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
constexpr std::string_view kMsiexec = "msiexec.exe";
constexpr std::string_view kInstallSwitch = "/i";

// Folds only ASCII capitals, so an upper-case expected digest still matches, while any byte
// outside A to Z must be equal as it stands.
char fold_ascii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::string hex_lower(std::span<const std::uint8_t> bytes) {
    constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const std::uint8_t byte : bytes) {
        // The high nibble comes first: byte 0xA5 gives "a" then "5", so n bytes always give 2n
        // digits.
        text.push_back(kDigits[byte >> 4]);
        text.push_back(kDigits[byte & 0xF]);
    }
    return text;
}

bool digest_matches(std::string_view computed_lower_hex, std::string_view expected) {
    const std::string_view trimmed = text::trim_unicode_whitespace(expected);
    // Lengths are compared before any digit, so a truncated or padded value fails at once: a
    // 63-digit expected value against 64 computed digits returns false.
    if (trimmed.size() != computed_lower_hex.size()) return false;
    for (std::size_t i = 0; i < trimmed.size(); ++i) {
        if (fold_ascii(trimmed[i]) != fold_ascii(computed_lower_hex[i])) return false;
    }
    return true;
}

bool is_installer_package(std::string_view bytes) { return bytes.starts_with(kCompoundFileSignature); }

std::expected<DownloadedInstaller, std::string> download_and_verify_update(const OnlinePlatform& platform,
                                                                           const std::string& url,
                                                                           std::string_view expected_digest) {
    const auto folder = platform.folders.temp_folder();
    if (!folder)
        return std::unexpected(
            errors::io_error_text(platform.messages, platform::IoError::os(folder.error().code)));
    auto begun = InstallerDownload::begin(platform, *folder);
    if (!begun) return std::unexpected(begun.error());
    auto& download = *begun;

    const platform::HttpRequest request{
        platform::HttpMethod::get,
        url,
        {},
        {},
        platform.deadlines.installer_download,
        platform::StreamBody{[&download](std::string_view piece) { return download->take(piece); }}};
    const auto reply = platform.http->send(request);
    // A failure recorded by take is reported ahead of the reply's own error, so the text names the
    // write or digest cause.
    if (auto failure = download->failure()) return std::unexpected(std::move(*failure));
    if (!reply) return std::unexpected(reply.error());

    // The same pieces went to both the file and the digest in take, so the digest describes
    // exactly the bytes on disk.
    const auto computed = download->finish();
    if (!computed) return std::unexpected(computed.error());
    // On a mismatch, download still owns the partial file and its destructor removes it; only a
    // matching body reaches keep_as.
    if (!digest_matches(*computed, expected_digest)) return std::unexpected(std::string(kDigestMismatchText));

    DownloadedInstaller installer;
    installer.package = download->is_package();
    // The name follows the body's first bytes: a body that begins with the package signature is
    // kept under the .msi name, and any other body under the setup .exe name.
    installer.path = *folder / (installer.package ? kInstallerPackageName : kInstallerProgramName);
    // What is started must be the file just verified: it takes the place of anything of that name, a link
    // included, which is replaced and never written through.
    if (auto kept = download->keep_as(installer.path); !kept) return std::unexpected(kept.error());
    return installer;
}

std::expected<void, std::string> start_installer(const OnlinePlatform& platform,
                                                 const DownloadedInstaller& installer) {
    platform::IoResult<void> started;
    if (installer.package) {
        const auto system = platform.folders.system_folder();
        // A missing system folder is reported as an I/O error built from its OS code, as the
        // temporary-folder case is above.
        if (!system)
            return std::unexpected(
                errors::io_error_text(platform.messages, platform::IoError::os(system.error().code)));
        started = platform.processes.spawn_process(*system / kMsiexec,
                                                   {std::string(kInstallSwitch), installer.path.string()});
    } else {
        started = platform.processes.spawn_process(installer.path, {});
    }
    // Success means only that the process was spawned; the installer's own outcome never reaches
    // this result.
    if (!started) return std::unexpected(errors::io_error_text(platform.messages, started.error()));
    return {};
}

}  // namespace nivolet::online
