#include "shell/bridge_message.h"

#include <cstdint>
#include <limits>

#include "common/text/bounded_json.h"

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

// The message's own members with every array and object among them left out, so that a call whose
// arguments cannot be held still has its command named; discarded for text that is not JSON.
nlohmann::json read_top_level(std::string_view message_json) {
    const nlohmann::json::parser_callback_t only_top = [](int depth, nlohmann::json::parse_event_t event,
                                                          nlohmann::json&) {
        const bool opens = event == nlohmann::json::parse_event_t::object_start ||
                           event == nlohmann::json::parse_event_t::array_start;
        return !opens || depth == 0;
    };
    return nlohmann::json::parse(message_json, only_top, false);
}

std::expected<BridgeCall, std::string> call_of(const nlohmann::json& message) {
    if (message.is_discarded() || !message.is_object()) return std::unexpected("a call must be an object");
    const auto command = message.find("cmd");
    if (command == message.end() || !command->is_string())
        return std::unexpected("a call must name its command");
    return BridgeCall{command->get<std::string>(), nlohmann::json::object()};
}

}  // namespace

std::expected<BridgeCall, std::string> read_bridge_message(std::string_view message_json) {
    const auto message = text::read_bounded_json<nlohmann::json>(message_json);
    if (!message) {
        // Well-formed but too deep: the call is still answered, by the argument error of its command.
        auto call = call_of(read_top_level(message_json));
        if (call) call->payload = UnreadableArgs{message.error()};
        return call;
    }
    auto call = call_of(*message);
    if (!call) return call;
    if (const auto bytes = message->find("bytes"); bytes != message->end()) {
        auto read = read_bytes(*bytes);
        if (!read) return std::unexpected(read.error());
        call->payload = std::move(*read);
    } else if (const auto args = message->find("args"); args != message->end()) {
        call->payload = *args;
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
