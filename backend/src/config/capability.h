#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace nivolet::config {

// Which of the shell's own service commands the program's pages may call: every grant carries the same
// window-label patterns ("*" matches any run of characters). The program's own commands are outside it.
struct Capability {
    std::vector<std::string> window_patterns;
    std::set<std::string, std::less<>> grants;  // "plugin:" + service + "|" + command
    std::vector<std::string> opener_scope;      // addresses the URL opener may open

    bool covers_window(std::string_view label) const;
    bool grants_command(std::string_view command) const { return grants.contains(command); }
    bool allows(std::string_view command, std::string_view label) const {
        return grants_command(command) && covers_window(label);
    }
};

// The program's one capability, for the windows "bar-*", "main", "settings" and "update".
Capability default_capability();

}  // namespace nivolet::config
