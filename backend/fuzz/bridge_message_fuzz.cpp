// The page API's message, as a page (or anything that reaches the bridge) sends it, and the envelope of
// the reply. A message that reads gives back its command, and each argument unchanged or named as one that
// cannot be read; no command is handed an argument nested deeper than the program holds; any value and any
// error text, valid UTF-8 or not, travels back as one valid envelope.

#include "common/text/bounded_json.h"
#include "harness/fuzz_check.h"
#include "harness/json_depth.h"
#include "harness/reply_checks.h"
#include "platform/utf.h"
#include "shell/bridge_message.h"
#include "shell/json_text.h"

namespace nivolet::fuzz {
namespace {

constexpr auto kHeldDepth = static_cast<std::size_t>(text::kMaxJsonDepth);

void check_read_call(std::string_view text, const shell::BridgeCall& call) {
    // Read as the reader reads it: a lone surrogate stands as the replacement character.
    const auto readable = shell::replace_lone_surrogates(text);
    const auto message = nlohmann::json::parse(readable.text, nullptr, false);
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
    const nlohmann::json expected = message.contains("args") ? message["args"] : nlohmann::json::object();
    const auto* args = std::get_if<nlohmann::json>(&call.payload);
    if (!expected.is_object()) {
        check(args == nullptr || *args == expected, "arguments that are no object read whole, or not at all",
              text);
        check(args == nullptr || value_depth(*args) <= kHeldDepth,
              "no command is handed arguments nested deeper than it holds", text);
        return;
    }
    check(args != nullptr && args->is_object(), "arguments that are an object read as one", text);
    // Each argument is read unchanged or named as unreadable with its reason, never both; the members the
    // page could not write are unreadable too.
    for (const auto& [key, reason] : call.unreadable) {
        check(!reason.empty() && !args->contains(key), "an unreadable argument is named with its reason only",
              text);
        const bool unwritable = message.contains("unwritable") && message["unwritable"].is_object() &&
                                message["unwritable"].contains(key);
        check(expected.contains(key) || unwritable, "only the message's own members are unreadable", text);
    }
    for (const auto& [key, value] : expected.items()) {
        if (call.unreadable.contains(key)) continue;
        check(args->contains(key) && (*args)[key] == value, "a readable argument is read unchanged", text);
        check(value_depth(value) <= kHeldDepth, "no command is handed an argument nested deeper than it holds",
              text);
    }
    check(args->size() + call.unreadable.size() >= expected.size(), "no argument goes missing", text);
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
