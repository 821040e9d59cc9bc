#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "harness/fuzz_check.h"
#include "shell/bridge_message.h"
#include "shell/invoke.h"

namespace nivolet::fuzz {

// Every reply reaches the page as one envelope: valid JSON, an object with exactly one member, "ok"
// holding the success value unchanged or "err" holding the error text. The value itself is valid UTF-8
// (outside text reaches replies only through the converters that replace bad bytes).
inline void check_reply_envelope(const shell::Reply& reply) {
    std::string strict;
    try {
        strict = reply ? reply->dump() : nlohmann::json(reply.error()).dump();
    } catch (const nlohmann::json::exception& e) {
        property_failed("a reply is valid UTF-8", e.what());
    }
    const std::string envelope = shell::reply_envelope(reply);
    const auto parsed = nlohmann::ordered_json::parse(envelope, nullptr, false);
    check(!parsed.is_discarded(), "the envelope is JSON", envelope);
    check(parsed.is_object() && parsed.size() == 1, "the envelope has one member", envelope);
    if (reply) {
        check(parsed.contains("ok") && parsed["ok"] == *reply, "the envelope carries the value unchanged",
              envelope);
    } else {
        check(parsed.contains("err") && parsed["err"] == reply.error(),
              "the envelope carries the error text unchanged", envelope);
    }
    check(parsed.dump() == envelope, "the envelope is compact JSON", envelope);
}

}  // namespace nivolet::fuzz
