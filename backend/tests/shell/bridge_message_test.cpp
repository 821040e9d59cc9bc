#include "shell/bridge_message.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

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
