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
    for (const auto* message :
         {"", "null", "[]", "\"app_version\"", R"({"id":1})", R"({"cmd":3})", R"({"cmd":"x","bytes":[256]})",
          R"({"cmd":"x","bytes":[-1]})", R"({"cmd":"x","bytes":"AAE="})"}) {
        const auto call = read_bridge_message(message);
        EXPECT_FALSE(call.has_value()) << message;
    }
}

TEST(BridgeMessageTest, ArgumentsNestingTooDeeplyAreNeverHeldAndTheCommandIsStillNamed) {
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const std::string reason = "nesting deeper than " + std::to_string(text::kMaxJsonDepth) + " levels";
    struct Case {
        std::string message;
        std::string command;
    };
    for (const auto& [message, command] :
         {Case{R"({"id":1,"cmd":"get_window_rect","args":{"hwnd":)" + deep + "}}", "get_window_rect"},
          Case{R"({"id":2,"args":)" + deep + R"(,"cmd":"app_version"})", "app_version"},
          Case{R"({"id":)" + deep + R"(,"cmd":"log_event","args":{}})", "log_event"}}) {
        const auto call = read_bridge_message(message);
        ASSERT_TRUE(call.has_value()) << call.error();
        EXPECT_EQ(call->command, command);
        EXPECT_EQ(call->payload, InvokePayload{UnreadableArgs{reason}});
    }
    // Too deep and not a call, or cut off deep inside: not a call at all.
    for (const std::string& message :
         {deep, R"({"cmd":"x","args":)" + std::string(100000, '['), R"({"args":)" + deep + "}"}) {
        EXPECT_FALSE(read_bridge_message(message).has_value()) << message.substr(0, 20);
    }
}

TEST(BridgeMessageTest, AReplyAsDeepAsAnyValueReadIsWritten) {
    const std::string deepest =
        std::string(text::kMaxJsonDepth - 1, '[') + std::string(text::kMaxJsonDepth - 1, ']');
    const auto value = text::read_bounded_json<nlohmann::ordered_json>(deepest);
    ASSERT_TRUE(value.has_value()) << value.error();
    EXPECT_EQ(json::parse(reply_envelope(*value))["ok"].dump(), deepest);
}

TEST(BridgeMessageTest, RepliesAreEnvelopesOfData) {
    const auto ok = json::parse(reply_envelope(nlohmann::ordered_json{{"b", 1}, {"a", "</script>\"'"}}));
    EXPECT_EQ(ok, json({{"ok", {{"b", 1}, {"a", "</script>\"'"}}}}));
    EXPECT_EQ(json::parse(reply_envelope(nlohmann::ordered_json(nullptr))), json({{"ok", nullptr}}));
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
