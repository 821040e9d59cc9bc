#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "platform/system.h"

namespace nivolet::platform::sim {

// A scripted message table: codes without an entry fail the lookup as the system would.
class SimMessages final : public MessageApi {
public:
    SimMessages& set(std::uint32_t code, std::u16string text, MessageTable table = MessageTable::system);

    std::expected<std::u16string, std::uint32_t> format_message(std::uint32_t code,
                                                                MessageTable table) override;

private:
    std::map<std::pair<MessageTable, std::uint32_t>, std::u16string> table_;
};

}  // namespace nivolet::platform::sim
