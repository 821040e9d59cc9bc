#pragma once

#include <string>
#include <string_view>

namespace nivolet::testing {

// "{message} (os error {decimal code})" with a message that is not empty.
inline bool has_io_error_form(std::string_view text) {
    constexpr std::string_view kLead = " (os error ";
    const auto lead = text.rfind(kLead);
    if (lead == std::string_view::npos || lead == 0 || !text.ends_with(')')) return false;
    const auto code = text.substr(lead + kLead.size(), text.size() - lead - kLead.size() - 1);
    if (code.empty()) return false;
    for (std::size_t i = 0; i < code.size(); ++i) {
        if (!(code[i] >= '0' && code[i] <= '9') && !(i == 0 && code[i] == '-' && code.size() > 1))
            return false;
    }
    return true;
}

}  // namespace nivolet::testing
