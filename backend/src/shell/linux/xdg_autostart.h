#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "shell/page_services.h"

namespace nivolet::shell::linux_desktop {

// One argument of a desktop entry's Exec key: quoted, with the characters the quoting rule reserves
// escaped and then the string escapes applied; "%" doubled as field codes require.
std::string desktop_exec_argument(std::string_view argument);

// The desktop entry that starts the program at login.
std::string autostart_entry(std::string_view name, const std::filesystem::path& executable,
                            const std::vector<std::string>& arguments);

// Start-with-login through the XDG autostart folder: an entry named after the product.
class XdgAutostart final : public Autostart {
public:
    XdgAutostart(platform::FileApi& files, std::filesystem::path autostart_folder, std::string name,
                 std::filesystem::path executable, std::vector<std::string> arguments);

    ShellResult<bool> is_enabled() override;
    ShellResult<void> enable() override;
    ShellResult<void> disable() override;

    std::filesystem::path entry_path() const;

private:
    platform::FileApi& files_;
    std::filesystem::path folder_;
    std::string name_;
    std::filesystem::path executable_;
    std::vector<std::string> arguments_;
};

// $XDG_CONFIG_HOME/autostart, or ~/.config/autostart.
std::filesystem::path xdg_autostart_folder();

}  // namespace nivolet::shell::linux_desktop
