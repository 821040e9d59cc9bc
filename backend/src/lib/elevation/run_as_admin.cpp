/*
 * Reads and writes the per-user compatibility-flag value named after the program's own path, and
 * relaunches the program elevated. Status and set both hold the Layers key through OpenKey, so it
 * is closed on every return. The value is stored as little-endian UTF-16 bytes: run_as_admin_value
 * writes them, and utf16_units and counts_as_set read them back. Errors from the path, key and
 * value calls become text through io_text.
 */
#include "lib/elevation/run_as_admin.h"

#include <fmt/format.h>

#include "lib/errors/error_text.h"
#include "logger/log_writer.h"
#include "platform/utf.h"
#include "platform/win32_constants.h"

namespace nivolet::elevation {
namespace {

constexpr platform::Hwnd kNoOwner = 0;
constexpr std::int64_t kShellExecuteStarted = 32;  // results above this mean the start was made

// Holds an open registry key and closes it on every way out.
class OpenKey {
public:
    OpenKey(platform::RegistryApi& registry, platform::Hkey key) : registry_(registry), key_(key) {}
    ~OpenKey() { registry_.reg_close_key(key_); }
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;

    platform::Hkey get() const { return key_; }

private:
    platform::RegistryApi& registry_;
    platform::Hkey key_;
};

// Decodes the registry bytes as little-endian UTF-16 pairs; an odd last byte is dropped, so bytes
// 7E 00 41 give the single unit '~'.
std::u16string utf16_units(const std::vector<std::byte>& data) {
    std::u16string units;
    units.reserve(data.size() / 2);
    for (std::size_t i = 0; i + 1 < data.size(); i += 2) {
        units.push_back(static_cast<char16_t>(std::to_integer<unsigned>(data[i]) |
                                              (std::to_integer<unsigned>(data[i + 1]) << 8)));
    }
    return units;
}

// Upper case as far as it matters for the marker: the letters that become A to Z, including the dotless
// i and the long s.
char16_t upper_for_marker(char16_t unit) {
    if (unit >= u'a' && unit <= u'z') return static_cast<char16_t>(unit - u'a' + u'A');
    if (unit == u'\u0131') return u'I';
    if (unit == u'\u017F') return u'S';
    return unit;
}

std::string io_text(platform::MessageApi& messages, platform::OsError error) {
    return errors::io_error_text(messages, platform::IoError::os(error.code));
}

}  // namespace

bool counts_as_set(const platform::RegistryValue& value) {
    if (value.type != platform::kRegSz && value.type != platform::kRegExpandSz &&
        value.type != platform::kRegMultiSz) {
        return false;
    }
    // Trailing nulls are removed first, so the terminator is not turned into a line feed;
    // REG_MULTI_SZ "a\0~ runasadmin\0\0" then reads "A\n~ RUNASADMIN" and holds the marker.
    std::u16string text = utf16_units(value.data);
    while (!text.empty() && text.back() == u'\0') text.pop_back();
    for (char16_t& unit : text) {
        if (value.type == platform::kRegMultiSz && unit == u'\0') unit = u'\n';
        unit = upper_for_marker(unit);
    }
    // The marker is widened unit by unit, which holds because it is plain ASCII.
    const std::u16string marker(kRunAsAdminMarker.begin(), kRunAsAdminMarker.end());
    return text.find(marker) != std::u16string::npos;
}

platform::RegistryValue run_as_admin_value() {
    platform::RegistryValue value{platform::kRegSz, {}};
    std::u16string units(kRunAsAdminData);
    // The terminator is added by hand, so the value ends in two zero bytes; '~' becomes the pair
    // 7E 00.
    units.push_back(u'\0');
    for (const char16_t unit : units) {
        value.data.push_back(static_cast<std::byte>(unit & 0xFF));
        value.data.push_back(static_cast<std::byte>(unit >> 8));
    }
    return value;
}

std::string exe_path_string(platform::ProcessApi& processes) {
    const auto path = processes.get_module_file_name();
    if (!path) return {};
    return platform::path_to_utf8_lossy(*path);
}

bool run_as_admin_status(const ElevationPlatform& platform) {
    const auto key = platform.registry.reg_open_key_ex(platform::kHkeyCurrentUser, std::string(kLayersKey),
                                                       platform::kKeyRead);
    if (!key) return false;
    const OpenKey open(platform.registry, *key);
    // When the own path cannot be had, the empty name queries the key's unnamed value.
    const auto value = platform.registry.reg_query_value_ex(open.get(), exe_path_string(platform.processes));
    return value && counts_as_set(*value);
}

std::expected<void, std::string> set_run_as_admin(const ElevationPlatform& platform, bool enabled) {
    // Without its own path the program would flag the key's unnamed value instead of itself.
    const auto path = platform.processes.get_module_file_name();
    if (!path) return std::unexpected(io_text(platform.messages, path.error()));
    // Unlike the status check, this creates the key when it is missing and opens it for all
    // access, so the value can be written or deleted.
    const auto key = platform.registry.reg_create_key_ex(platform::kHkeyCurrentUser, std::string(kLayersKey),
                                                         platform::kKeyAllAccess);
    if (!key) return std::unexpected(io_text(platform.messages, key.error()));
    const OpenKey open(platform.registry, *key);
    const std::string value_name = platform::path_to_utf8_lossy(*path);
    if (enabled) {
        const auto written = platform.registry.reg_set_value_ex(open.get(), value_name, run_as_admin_value());
        if (!written) return std::unexpected(io_text(platform.messages, written.error()));
    } else {
        // A value that is not there, or will not go, still counts as the choice made.
        (void)platform.registry.reg_delete_value(open.get(), value_name);
    }
    // The line is logged for both choices, including when the delete was ignored.
    logger::write_log("INFO", fmt::format("run_as_admin set to {}", enabled));
    return {};
}

std::expected<void, std::string> relaunch_as_admin(const ElevationPlatform& platform, shell::Shell& app) {
    const auto path = platform.processes.get_module_file_name();
    if (!path) return std::unexpected(io_text(platform.messages, path.error()));
    (void)app.save_window_state();
    // The window state is saved just above, before any window is destroyed below; a failed save
    // does not stop the relaunch.
    const std::int64_t started = platform.processes.shell_execute(
        kNoOwner, std::string(kRunAsVerb), *path, std::nullopt, std::nullopt, platform::kSwShowNormal);
    // Results at or below the threshold mean the start was refused or failed, and every window is
    // left open.
    if (started <= kShellExecuteStarted) return std::unexpected(std::string(kElevationRefused));
    logger::write_log("INFO", "relaunched as admin; destroying windows & exiting");
    // Each window is destroyed before the exit request, and a failed destroy does not stop the
    // others.
    for (const auto& label : app.window_labels()) (void)app.destroy(label);
    app.request_exit(0);
    return {};
}

}  // namespace nivolet::elevation
