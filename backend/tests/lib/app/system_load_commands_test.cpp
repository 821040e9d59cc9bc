#include "lib/app/system_load_commands.h"

#include <gtest/gtest.h>

#include "lib/app/command_fixture.h"
#include "platform/sim/sim_system_info.h"

namespace nivolet::app {
namespace {

TEST(SystemLoadCommands, AnswersTheFullObjectWhateverFails) {
    testing::CommandFixture fixture;
    platform::sim::SimSystemInfo system_info;
    system_info.set_system_times(std::unexpected(platform::OsError{5}))
        .set_memory_load(std::unexpected(platform::OsError{5}))
        .set_tick_count(61'500);
    provide_system_load_commands(fixture.dispatcher, system_info);
    const auto reply = fixture.call("system_load", nlohmann::json{{"ignored", true}});
    ASSERT_TRUE(reply.has_value()) << reply.error();
    EXPECT_EQ(reply->dump(), R"({"cpu":-1.0,"mem":-1.0,"uptime":61})");
}

}  // namespace
}  // namespace nivolet::app
