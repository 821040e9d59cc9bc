#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace nivolet::testing {

// A test-case name made from a case's text: its index, then its letters and digits, the rest as "_".
inline std::string case_name(std::size_t index, std::string_view text) {
    std::string name = "c" + std::to_string(index) + "_";
    for (const char c : text) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        name += plain ? c : '_';
    }
    return name;
}

}  // namespace nivolet::testing
