/*
 * Writes, checks and removes an XDG autostart desktop entry. autostart_entry builds the entry
 * text, quoting the executable and each argument with desktop_exec_argument. XdgAutostart keeps
 * that entry at folder/name.desktop through the injected FileApi and turns IoErrors into text with
 * describe. "Enabled" means only that the entry file can be read.
 */
#include "shell/linux/xdg_autostart.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "common/data/small_file.h"

namespace nivolet::shell::linux_desktop {

namespace {

constexpr std::string_view kEntrySuffix = ".desktop";

// OS failures become strerror text plus the code, e.g. "No such file or directory (os error 2)";
// other errors keep their description.
std::string describe(const platform::IoError& error) {
    if (error.os_code)
        return fmt::format("{} (os error {})", std::strerror(static_cast<int>(*error.os_code)),
                           *error.os_code);
    return error.description;
}

}  // namespace

std::string desktop_exec_argument(std::string_view argument) {
    std::string quoted = "\"";
    for (const char c : argument) {
        // For the four reserved characters, a quoting backslash is added and then doubled for the
        // string rule; a backslash itself becomes four. For example, `a"b` becomes `"a\\"b"`.
        if (c == '"' || c == '`' || c == '$' || c == '\\') {
            // The quoting rule's backslash, itself escaped by the string rule.
            quoted += "\\\\";
            if (c == '\\') {
                quoted += "\\\\";
                continue;
            }
        }
        // `%` is doubled so it is not read as a field code, so `50%` becomes `50%%`. A newline
        // becomes the two characters `\n`.
        if (c == '%') {
            quoted += "%%";
            continue;
        }
        if (c == '\n') {
            quoted += "\\n";
            continue;
        }
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

std::string autostart_entry(std::string_view name, const std::filesystem::path& executable,
                            const std::vector<std::string>& arguments) {
    // The executable comes first, then each argument, each quoted on its own and separated by
    // single spaces.
    std::string exec = desktop_exec_argument(executable.string());
    for (const auto& argument : arguments) exec += " " + desktop_exec_argument(argument);
    return fmt::format(
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Version=1.0\n"
        "Name={}\n"
        "Exec={}\n"
        "Terminal=false\n"
        "StartupNotify=false\n",
        name, exec);
}

XdgAutostart::XdgAutostart(platform::FileApi& files, std::filesystem::path autostart_folder, std::string name,
                           std::filesystem::path executable, std::vector<std::string> arguments)
    : files_(files),
      folder_(std::move(autostart_folder)),
      name_(std::move(name)),
      executable_(std::move(executable)),
      arguments_(std::move(arguments)) {}

std::filesystem::path XdgAutostart::entry_path() const {
    return folder_ / (name_ + std::string(kEntrySuffix));
}

// Any read failure, a missing file included, reads as disabled; the contents are not checked.
ShellResult<bool> XdgAutostart::is_enabled() {
    return data::read_small_file(files_, entry_path()).has_value();
}

// The folder is made first because writing the entry does not create parent folders. write_file
// truncates, so enabling again rewrites the entry.
ShellResult<void> XdgAutostart::enable() {
    if (auto made = files_.create_dir_all(folder_); !made) return std::unexpected(describe(made.error()));
    if (auto written = files_.write_file(entry_path(), autostart_entry(name_, executable_, arguments_));
        !written)
        return std::unexpected(describe(written.error()));
    return {};
}

ShellResult<void> XdgAutostart::disable() {
    auto removed = files_.remove_file(entry_path());
    // A missing entry (ENOENT) counts as already disabled, so calling disable twice succeeds.
    if (!removed && removed.error().os_code != std::optional<std::uint32_t>(ENOENT))
        return std::unexpected(describe(removed.error()));
    return {};
}

// XDG_CONFIG_HOME is used only when it is an absolute path. An empty or relative value falls back
// to $HOME/.config, and to /.config/autostart when HOME is unset.
std::filesystem::path xdg_autostart_folder() {
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/')
        return std::filesystem::path(config) / "autostart";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home ? home : "/") / ".config" / "autostart";
}

}  // namespace nivolet::shell::linux_desktop
