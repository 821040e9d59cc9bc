/*
 * Accepts a label only when it is non-empty and every byte is an ASCII letter, digit, "-", "/",
 * ":" or "_".
 */
#include "shell/window_label.h"

#include <algorithm>

namespace nivolet::shell {

bool valid_window_label(std::string_view label) {
    return !label.empty() && std::all_of(label.begin(), label.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
               c == '/' || c == ':' || c == '_';
    });
}

}  // namespace nivolet::shell
