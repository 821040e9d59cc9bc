/*
 * Checks the reply of the system_load command built from simulated system readings. Failed
 * readings show as -1.0 while the rest of the object is still answered. The CPU figure is measured
 * against a previous sample that every dispatcher given the command shares.
 */
#include "lib/app/system_load_commands.h"

#include <gtest/gtest.h>

#include "lib/app/command_fixture.h"
#include "platform/sim/sim_system_info.h"

namespace nivolet::app {
namespace {

TEST(SystemLoadCommands, AnswersTheFullObjectWhateverFails) {
    testing::CommandFixture fixture;
    platform::sim::SimSystemInfo system_info;
    // Both readings fail with an OS error, yet the reply must still be a complete object.
    system_info.set_system_times(std::unexpected(platform::OsError{5}))
        .set_memory_load(std::unexpected(platform::OsError{5}))
        .set_tick_count(61'500);
    provide_system_load_commands(fixture.dispatcher, system_info);
    // The argument is ignored.
    const auto reply = fixture.call("system_load", nlohmann::json{{"ignored", true}});
    ASSERT_TRUE(reply.has_value()) << reply.error();
    EXPECT_EQ(reply->dump(), R"({"cpu":-1.0,"mem":-1.0,"uptime":61})");
}

TEST(SystemLoadCommands, EveryCallerMeasuresAgainstTheOneSampleOfTheProcess) {
    platform::sim::SimSystemInfo system_info;
    testing::CommandFixture first_caller;
    testing::CommandFixture second_caller;
    provide_system_load_commands(first_caller.dispatcher, system_info);
    provide_system_load_commands(second_caller.dispatcher, system_info);

    // Whatever earlier readings of the process left, this one is the baseline of the next.
    system_info.set_system_times(platform::SystemTimes{1'000'100, 1'000'200, 1'000'100});
    ASSERT_TRUE(first_caller.call("system_load").has_value());
    // Between the two samples the three fields grow by 50, 100 and 100. The expected 75.0 comes
    // from comparing against the first caller's sample, not against anything the second caller
    // read itself.
    system_info.set_system_times(platform::SystemTimes{1'000'150, 1'000'300, 1'000'200});
    const auto reply = second_caller.call("system_load");
    ASSERT_TRUE(reply.has_value()) << reply.error();
    EXPECT_EQ((*reply)["cpu"], 75.0);
}

}  // namespace
}  // namespace nivolet::app
