/*
 * Looks up text by its (table, code) pair in a map filled by `set`, where a later `set` replaces
 * the text. A missing pair fails with kErrorMrMidNotFound; no lock is taken.
 */
#include "platform/sim/sim_messages.h"

#include "platform/win32_constants.h"

namespace nivolet::platform::sim {

SimMessages& SimMessages::set(std::uint32_t code, std::u16string text, MessageTable table) {
    table_[{table, code}] = std::move(text);
    return *this;
}

std::expected<std::u16string, std::uint32_t> SimMessages::format_message(std::uint32_t code,
                                                                         MessageTable table) {
    const auto found = table_.find({table, code});
    if (found == table_.end()) return std::unexpected(kErrorMrMidNotFound);
    return found->second;
}

}  // namespace nivolet::platform::sim
