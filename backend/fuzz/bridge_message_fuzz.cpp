// The page API's message, as a page (or anything that reaches the bridge) sends it, and the envelope of
// the reply. A message that reads gives back its command and payload unchanged; arguments nested deeper
// than the program holds reach the command as unreadable, so that it answers with its argument error; any
// value and any error text, valid UTF-8 or not, travels back as one valid envelope.

#include "harness/fuzz_check.h"
#include "harness/json_depth.h"
#include "harness/reply_checks.h"
#include "lib/text/bounded_json.h"
#include "platform/utf.h"
#include "shell/bridge_message.h"

namespace nivolet::fuzz {
namespace {

constexpr auto kHeldDepth = static_cast<std::size_t>(text::kMaxJsonDepth);

void check_read_call(std::string_view text, const shell::BridgeCall& call) {
    const auto message = nlohmann::json::parse(text, nullptr, false);
    check(!message.is_discarded() && message.is_object(), "only a JSON object reads as a call", text);
    check(message.contains("cmd") && message["cmd"] == call.command, "the call's command is its cmd", text);
    if (const auto* unreadable = std::get_if<shell::UnreadableArgs>(&call.payload)) {
        check(value_depth(message) > kHeldDepth,
              "only a call nested deeper than the program holds has unreadable arguments", text);
        check(!unreadable->reason.empty(), "unreadable arguments say why", text);
        return;
    }
    if (message.contains("bytes")) {
        const auto* bytes = std::get_if<shell::RawBytes>(&call.payload);
        check(bytes != nullptr && nlohmann::json(*bytes) == message["bytes"],
              "a bytes payload reads as those bytes", text);
        return;
    }
    const auto* args = std::get_if<nlohmann::json>(&call.payload);
    check(args != nullptr, "a call without bytes has a JSON payload", text);
    check(value_depth(*args) <= kHeldDepth, "no command is handed arguments nested deeper than it holds",
          text);
    const nlohmann::json expected = message.contains("args") ? message["args"] : nlohmann::json::object();
    check(*args == expected, "the payload is args unchanged, or an empty object", text);
}

}  // namespace
}  // namespace nivolet::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace nivolet;
    const std::string_view text = fuzz::input_text(data, size);
    const auto call = shell::read_bridge_message(text);
    if (call) {
        fuzz::check_read_call(text, *call);
        if (const auto* args = std::get_if<nlohmann::json>(&call->payload)) {
            fuzz::check_reply_envelope(nlohmann::ordered_json::parse(args->dump()));
        }
    } else {
        fuzz::check(!call.error().empty(), "a refused message says why", text);
    }

    // The input as an error text: bad bytes are replaced, good text arrives unchanged.
    const std::string envelope = shell::reply_envelope(std::unexpected(std::string(text)));
    const auto parsed = nlohmann::json::parse(envelope, nullptr, false);
    fuzz::check(!parsed.is_discarded() && parsed.is_object() && parsed.size() == 1 &&
                    parsed.contains("err") && parsed["err"].is_string(),
                "any error text gives an err envelope", envelope);
    if (platform::is_valid_utf8(text)) {
        fuzz::check(parsed["err"] == std::string(text), "a valid error text arrives unchanged", envelope);
    } else {
        fuzz::check(parsed["err"].get<std::string>().find("\xEF\xBF\xBD") != std::string::npos,
                    "an invalid error text arrives with its bad bytes replaced", envelope);
    }
    return 0;
}
