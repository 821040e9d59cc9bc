/*
 * Walks the text once, building the current argument and pushing it at each unquoted blank or tab
 * and at the end of the text.
 */
#include "platform/linux/command_line.h"

namespace nivolet::platform::linux_binding {

std::vector<std::string> split_command_line(std::string_view text) {
    std::vector<std::string> arguments;
    std::string current;
    // Set by any non-blank character, a quote included, so "" alone yields one empty argument,
    // while runs of blanks yield none.
    bool in_argument = false;
    bool quoted = false;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if ((c == ' ' || c == '\t') && !quoted) {
            if (in_argument) arguments.push_back(std::move(current));
            current.clear();
            in_argument = false;
            ++i;
            continue;
        }
        in_argument = true;
        if (c == '\\') {
            std::size_t backslashes = 0;
            // Trace for three backslashes then a quote: one backslash is kept and the odd one
            // makes the quote literal. With two, one backslash is kept and the quote is left for
            // the quote branch to group.
            while (i < text.size() && text[i] == '\\') {
                ++backslashes;
                ++i;
            }
            if (i < text.size() && text[i] == '"') {
                current.append(backslashes / 2, '\\');
                if (backslashes % 2 == 1) {
                    current.push_back('"');
                    ++i;
                }
            } else {
                current.append(backslashes, '\\');
            }
            continue;
        }
        if (c == '"') {
            // Only inside a group: outside one, "" just opens and closes a group.
            if (quoted && i + 1 < text.size() && text[i + 1] == '"') {
                current.push_back('"');
                i += 2;
                continue;
            }
            quoted = !quoted;
            ++i;
            continue;
        }
        current.push_back(c);
        ++i;
    }
    if (in_argument) arguments.push_back(std::move(current));
    return arguments;
}

}  // namespace nivolet::platform::linux_binding
