#include "shell/bridge_message.h"

#include <cstdint>
#include <limits>

namespace nivolet::shell {

namespace {

constexpr auto kReplace = nlohmann::ordered_json::error_handler_t::replace;

std::expected<RawBytes, std::string> read_bytes(const nlohmann::json& bytes) {
    if (!bytes.is_array()) return std::unexpected("the bytes of a call must be a list of byte values");
    RawBytes out;
    out.reserve(bytes.size());
    for (const auto& b : bytes) {
        if (!b.is_number_unsigned() || b.get<std::uint64_t>() > std::numeric_limits<std::uint8_t>::max())
            return std::unexpected("the bytes of a call must be a list of byte values");
        out.push_back(static_cast<std::uint8_t>(b.get<std::uint64_t>()));
    }
    return out;
}

}  // namespace

std::expected<BridgeCall, std::string> read_bridge_message(std::string_view message_json) {
    const auto message = nlohmann::json::parse(message_json, nullptr, false);
    if (message.is_discarded() || !message.is_object()) return std::unexpected("a call must be an object");
    const auto command = message.find("cmd");
    if (command == message.end() || !command->is_string())
        return std::unexpected("a call must name its command");
    BridgeCall call{command->get<std::string>(), nlohmann::json::object()};
    if (const auto bytes = message.find("bytes"); bytes != message.end()) {
        auto read = read_bytes(*bytes);
        if (!read) return std::unexpected(read.error());
        call.payload = std::move(*read);
    } else if (const auto args = message.find("args"); args != message.end()) {
        call.payload = *args;
    }
    return call;
}

std::string reply_envelope(const Reply& reply) {
    nlohmann::ordered_json envelope;
    if (reply) {
        envelope["ok"] = *reply;
    } else {
        envelope["err"] = reply.error();
    }
    return envelope.dump(-1, ' ', false, kReplace);
}

}  // namespace nivolet::shell
