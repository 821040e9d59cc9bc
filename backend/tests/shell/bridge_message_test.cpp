/*
 * Tests read_bridge_message, bridge_message_id and reply_envelope. A call is a JSON object with a
 * string "cmd". Its payload is "args", which may be any JSON and defaults to an empty object, or
 * "bytes", an array of values 0 to 255. Each member of an args object is read on its own against
 * text::kMaxJsonDepth and lone surrogates, so a bad member is left out and listed in unreadable
 * with its reason while the call still reads. Members named by the page in "unwritable" are listed
 * the same way. The id comes back exactly as sent, or null, and replies are {"ok": value} or
 * {"err": text}.
 */
#include "shell/bridge_message.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "common/text/bounded_json.h"

namespace nivolet::shell {
namespace {

using nlohmann::json;

TEST(BridgeMessageTest, ReadsTheCommandAndItsArgumentsOrBytes) {
    struct Case {
        std::string message;
        std::string command;
        InvokePayload payload;
    };
    for (const auto& [message, command, payload] :
         {Case{R"({"id":1,"cmd":"app_version","args":{}})", "app_version", json::object()},
          Case{R"({"id":2,"cmd":"log_event","args":{"level":"INFO","msg":"x"}})", "log_event",
               json{{"level", "INFO"}, {"msg", "x"}}},
          Case{R"({"id":3,"cmd":"get_icon"})", "get_icon", json::object()},
          Case{R"({"id":4,"cmd":"set_registered","args":[1,2]})", "set_registered", json::array({1, 2})},
          Case{R"({"id":5,"cmd":"set_registered","bytes":[0,1,255]})", "set_registered",
               RawBytes{0, 1, 255}}}) {
        const auto call = read_bridge_message(message);
        ASSERT_TRUE(call.has_value()) << message;
        EXPECT_EQ(call->command, command);
        EXPECT_EQ(call->payload, payload) << message;
    }
}

TEST(BridgeMessageTest, RefusesMessagesThatAreNotCalls) {
    // Each is refused: no JSON, roots that are not objects, an object without "cmd", a "cmd" that
    // is not a string, byte values outside 0 to 255, and "bytes" given as a string.
    for (const auto* message :
         {"", "null", "[]", "\"app_version\"", R"({"id":1})", R"({"cmd":3})", R"({"cmd":"x","bytes":[256]})",
          R"({"cmd":"x","bytes":[-1]})", R"({"cmd":"x","bytes":"AAE="})"}) {
        const auto call = read_bridge_message(message);
        EXPECT_FALSE(call.has_value()) << message;
    }
}

// Builds n levels of nested empty arrays, e.g. nested(2) is "[[]]".
std::string nested(int levels) { return std::string(levels, '[') + std::string(levels, ']'); }

// The reason recorded for any value nested past the bound, in members and in whole args alike.
const std::string kTooDeep = "nesting deeper than " + std::to_string(text::kMaxJsonDepth) + " levels";

// Each argument is read on its own, its nesting counted from itself: one that cannot be held is never
// built and is named with its reason, while the others and the command still read.
TEST(BridgeMessageTest, EachArgumentIsBoundedOnItsOwn) {
    struct Case {
        const char* name;
        std::string message;
        json payload;
        UnreadableMembers unreadable;
    };
    // Exactly kMaxJsonDepth levels, counted from the member's own value: the message and args
    // objects around it do not count, so this case must still read.
    const std::string deepest = nested(text::kMaxJsonDepth);
    // With a repeated key, the last occurrence decides both the value and whether it is
    // unreadable. An unreadable last one drops the key from the payload even though an earlier one
    // was readable, and an id nested too deeply counts as no id instead of failing the call.
    for (const auto& [name, message, payload, unreadable] : {
             Case{"as deep as may be",
                  R"({"cmd":"log_event","args":{"level":)" + deepest + R"(,"msg":"x"}})",
                  json{{"level", json::parse(deepest)}, {"msg", "x"}},
                  {}},
             Case{"one level deeper",
                  R"({"cmd":"log_event","args":{"level":)" + nested(text::kMaxJsonDepth + 1) +
                      R"(,"msg":"x"}})",
                  json{{"msg", "x"}},
                  {{"level", kTooDeep}}},
             Case{
                 "far deeper, beside others",
                 R"({"cmd":"log_event","args":{"level":"INFO","other":)" + nested(100000) + R"(,"msg":"x"}})",
                 json{{"level", "INFO"}, {"msg", "x"}},
                 {{"other", kTooDeep}}},
             Case{"the same key again, readable last",
                  R"({"cmd":"log_event","args":{"level":)" + nested(300) + R"(,"level":"INFO"}})",
                  json{{"level", "INFO"}},
                  {}},
             Case{"the same key again, unreadable last",
                  R"({"cmd":"log_event","args":{"level":"INFO","level":)" + nested(300) + "}}",
                  json::object(),
                  {{"level", kTooDeep}}},
             Case{"an id far too deep is no id",
                  R"({"id":)" + nested(100000) + R"(,"cmd":"log_event","args":{}})",
                  json::object(),
                  {}},
         }) {
        const auto call = read_bridge_message(message);
        ASSERT_TRUE(call.has_value()) << name << ": " << call.error();
        EXPECT_EQ(call->command, "log_event") << name;
        EXPECT_EQ(call->payload, InvokePayload{payload}) << name;
        // unreadable maps each left-out member's name to its reason, and is empty when every
        // member read.
        EXPECT_EQ(call->unreadable, unreadable) << name;
    }
}

TEST(BridgeMessageTest, ArgumentsThatAreNoObjectAndNestTooDeeplyAreNeverHeld) {
    // Args that are not an object are judged as a whole: too deep, they become UnreadableArgs with
    // the reason, and the command still reads.
    const auto call = read_bridge_message(R"({"id":2,"args":)" + nested(100000) + R"(,"cmd":"app_version"})");
    ASSERT_TRUE(call.has_value()) << call.error();
    EXPECT_EQ(call->command, "app_version");
    EXPECT_EQ(call->payload, InvokePayload{UnreadableArgs{kTooDeep}});
    // Too deep and not a call, or cut off deep inside: not a call at all.
    for (const std::string& message : {nested(100000), R"({"cmd":"x","args":)" + std::string(100000, '['),
                                       R"({"args":)" + nested(100000) + "}"}) {
        // Only the first 20 characters are printed, to keep a failure's output short.
        EXPECT_FALSE(read_bridge_message(message).has_value()) << message.substr(0, 20);
    }
}

// A text holding half of a surrogate pair is refused for its own argument only; pairs and escaped
// backslashes are text like any other.
TEST(BridgeMessageTest, ALoneSurrogateMakesOnlyItsOwnArgumentUnreadable) {
    struct Case {
        const char* name;
        std::string args;
        json payload;
        UnreadableMembers unreadable;
    };
    // Each bad text drops its whole top-level member, whether it sits in a string, in an array or
    // in a key. A valid pair becomes its four UTF-8 bytes, and an escaped backslash followed by
    // "ud800" is plain text, not an escape.
    for (const auto& [name, args, payload, unreadable] : {
             Case{"lone high",
                  R"({"data":"x\ud800y"})",
                  json::object(),
                  {{"data", "lone surrogate U+D800 in a string"}}},
             Case{"lone low",
                  R"({"data":["a","\uDC01"]})",
                  json::object(),
                  {{"data", "lone surrogate U+DC01 in a string"}}},
             Case{"high before no low",
                  R"({"data":"\ud83d\u0041"})",
                  json::object(),
                  {{"data", "lone surrogate U+D83D in a string"}}},
             Case{"in a key of its own",
                  R"({"data":{"\ud800":1},"level":"INFO"})",
                  json{{"level", "INFO"}},
                  {{"data", "lone surrogate U+D800 in a string"}}},
             Case{"a pair", R"({"data":"\ud83d\ude00"})", json{{"data", "\xF0\x9F\x98\x80"}}, {}},
             Case{"an escaped backslash", R"({"data":"\\ud800"})", json{{"data", "\\ud800"}}, {}},
             Case{"beside a readable one",
                  R"({"other":"\udfff","data":"x"})",
                  json{{"data", "x"}},
                  {{"other", "lone surrogate U+DFFF in a string"}}},
         }) {
        // Every case is put into the same set_registered call as its args.
        const auto call = read_bridge_message(R"({"id":1,"cmd":"set_registered","args":)" + args + "}");
        ASSERT_TRUE(call.has_value()) << name << ": " << call.error();
        EXPECT_EQ(call->payload, InvokePayload{payload}) << name;
        EXPECT_EQ(call->unreadable, unreadable) << name;
    }
    // Elsewhere in the message the replacement character stands in for it.
    const auto named = read_bridge_message(R"({"cmd":"x\ud800"})");
    ASSERT_TRUE(named.has_value()) << named.error();
    // The command keeps "x" followed by the three UTF-8 bytes of the replacement character.
    EXPECT_EQ(named->command, "x\xEF\xBF\xBD");
}

TEST(BridgeMessageTest, MembersThePageCouldNotWriteAreUnreadableWithItsReason) {
    // Each "unwritable" member becomes unreadable with the prefix "the page could not write it as
    // JSON: " and the page's text. A reason that is not a string, like 3, gives "no reason given",
    // and "level" is dropped from args even though it read.
    const auto call = read_bridge_message(
        R"({"id":"p:1","cmd":"log_event","unwritable":{"level":"Maximum call stack size exceeded.","x":3},)"
        R"("args":{"msg":"m","level":"kept?"}})");
    ASSERT_TRUE(call.has_value()) << call.error();
    EXPECT_EQ(call->payload, (InvokePayload{json{{"msg", "m"}}}));
    EXPECT_EQ(call->unreadable,
              (UnreadableMembers{
                  {"level", "the page could not write it as JSON: Maximum call stack size exceeded."},
                  {"x", "the page could not write it as JSON: no reason given"}}));
}

TEST(BridgeMessageTest, TheIdGoesBackAsThePageSentIt) {
    struct Case {
        std::string message;
        json id;
    };
    // An id may be a string, a number, a nested value or absent (null), and bridge_message_id must
    // agree with the full read in each case.
    for (const auto& [message, id] :
         {Case{R"({"id":"3f2a:17","cmd":"app_version"})", "3f2a:17"},
          Case{R"({"cmd":"app_version","id":7})", 7}, Case{R"({"cmd":"app_version"})", nullptr},
          Case{R"({"id":[1,{"a":2}],"cmd":"x"})", json::parse(R"([1,{"a":2}])")}}) {
        const auto call = read_bridge_message(message);
        ASSERT_TRUE(call.has_value()) << message;
        EXPECT_EQ(call->id, id) << message;
        EXPECT_EQ(bridge_message_id(message), id) << message;
    }
    // A message that is no call still has its id when it has one.
    EXPECT_EQ(bridge_message_id(R"({"id":"p:2","cmd":3})"), "p:2");
    // Empty text, text that is not JSON, a non-object, and an id cut off mid-message all give a
    // null id.
    for (const char* message : {"", "not json", "[1]", R"({"id":)"})
        EXPECT_EQ(bridge_message_id(message), nullptr);
}

TEST(BridgeMessageTest, AReplyAsDeepAsAnyValueReadIsWritten) {
    // Wrapped in the envelope's object, this value reaches kMaxJsonDepth levels, so writing a
    // reply must not refuse anything the bounded reader accepts.
    const std::string deepest =
        std::string(text::kMaxJsonDepth - 1, '[') + std::string(text::kMaxJsonDepth - 1, ']');
    const auto value = text::read_bounded_json<nlohmann::ordered_json>(deepest);
    ASSERT_TRUE(value.has_value()) << value.error();
    EXPECT_EQ(json::parse(reply_envelope(*value))["ok"].dump(), deepest);
}

TEST(BridgeMessageTest, RepliesAreEnvelopesOfData) {
    // Markup and quotes inside a value come back unchanged after parsing, as plain string data.
    const auto ok = json::parse(reply_envelope(nlohmann::ordered_json{{"b", 1}, {"a", "</script>\"'"}}));
    EXPECT_EQ(ok, json({{"ok", {{"b", 1}, {"a", "</script>\"'"}}}}));
    EXPECT_EQ(json::parse(reply_envelope(nlohmann::ordered_json(nullptr))), json({{"ok", nullptr}}));
    // An error string becomes {"err": text}, with its quote kept intact.
    EXPECT_EQ(json::parse(reply_envelope(std::unexpected(std::string("Command x\" not found")))),
              json({{"err", "Command x\" not found"}}));
    // Bytes that are not UTF-8 are replaced rather than breaking the reply.
    const auto bad =
        json::parse(reply_envelope(nlohmann::ordered_json("a\xff"
                                                          "b")));
    EXPECT_EQ(bad["ok"],
              "a\xef\xbf\xbd"
              "b");
}

}  // namespace
}  // namespace nivolet::shell
