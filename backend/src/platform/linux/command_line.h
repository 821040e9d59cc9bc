#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace nivolet::platform::linux_binding {

// Splits a Windows-style command-line argument text into arguments as a started program reads it:
// blanks and tabs separate, double quotes group, 2n backslashes before a quote stand for n backslashes and
// the quote groups, 2n + 1 stand for n backslashes and a literal quote, a doubled quote inside a group is a
// literal quote, and backslashes before anything else are themselves.
std::vector<std::string> split_command_line(std::string_view text);

}  // namespace nivolet::platform::linux_binding
