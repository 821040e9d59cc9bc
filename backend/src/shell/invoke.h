#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <variant>
#include <vector>

// One command call of a page as the shell hands it to the command handler.
namespace nivolet::shell {

using RawBytes = std::vector<std::uint8_t>;

// Arguments that came with the call but could not be read (nesting too deep, say): every argument of
// the call then fails to decode with this description.
struct UnreadableArgs {
    std::string reason;
    friend bool operator==(const UnreadableArgs&, const UnreadableArgs&) = default;
};

// The named arguments as the page passed them: JSON, raw bytes when the page sent a binary payload, or
// what kept them from being read.
using InvokePayload = std::variant<nlohmann::json, RawBytes, UnreadableArgs>;

// Named arguments that came with the call but could not be read, each with what kept it from being read
// (nesting too deep, a text holding half of a surrogate pair, a value the page could not write as JSON).
// They are left out of the JSON payload; reading one of them fails with its description, and a command
// that does not read them never sees them.
using UnreadableMembers = std::map<std::string, std::string, std::less<>>;

// A success value (members kept in the order they were written) or a plain error text.
using Reply = std::expected<nlohmann::ordered_json, std::string>;

// Takes exactly one reply, from any thread, and returns it to the calling page.
class Responder {
public:
    virtual ~Responder() = default;
    virtual void respond(Reply reply) = 0;
};

struct InvokeRequest {
    std::string command;
    InvokePayload payload;
    std::string window_label;  // the calling window
    std::shared_ptr<Responder> responder;
    UnreadableMembers unreadable{};
};

}  // namespace nivolet::shell
