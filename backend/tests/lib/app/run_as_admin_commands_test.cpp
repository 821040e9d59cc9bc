/*
 * Calls the run-as-admin commands against a simulated registry, a process launcher and a message
 * table. The status command reads back what set_run_as_admin stored. An enabled value that is not
 * a boolean is refused without touching the registry. relaunch_as_admin either answers an error
 * and keeps the windows, or closes all of them and asks the shell to exit with code 0.
 */
#include "lib/app/run_as_admin_commands.h"

#include <gtest/gtest.h>

#include "lib/app/command_fixture.h"
#include "platform/sim/sim_messages.h"
#include "platform/sim/sim_registry.h"
#include "support/own_process.h"

namespace nivolet::app {
namespace {

using nlohmann::json;

class RunAsAdminCommandsTest : public ::testing::Test, protected testing::CommandFixture {
protected:
    RunAsAdminCommandsTest() {
        // The two windows give the relaunch test something to close.
        shell.add_window("main", 0x100).add_window("settings", 0x200);
        provide_run_as_admin_commands(dispatcher, {registry, processes, messages});
    }

    platform::sim::SimRegistry registry;
    testing::OwnProcess processes;
    platform::sim::SimMessages messages;
};

TEST_F(RunAsAdminCommandsTest, StatusFollowsTheSetting) {
    // With nothing stored yet, the status is false.
    EXPECT_EQ(call("run_as_admin_status")->dump(), "false");
    ASSERT_EQ(call("set_run_as_admin", json{{"enabled", true}})->dump(), "null");
    EXPECT_EQ(call("run_as_admin_status")->dump(), "true");
    ASSERT_EQ(call("set_run_as_admin", json{{"enabled", false}})->dump(), "null");
    EXPECT_EQ(call("run_as_admin_status")->dump(), "false");
}

TEST_F(RunAsAdminCommandsTest, ANonBooleanEnabledIsRefusedAndChangesNothing) {
    for (const json& payload : {json::object(), json{{"enabled", "true"}}, json{{"enabled", 1}}}) {
        const auto reply = call("set_run_as_admin", payload);
        ASSERT_FALSE(reply.has_value());
        EXPECT_TRUE(reply.error().starts_with("invalid args `enabled` for command `set_run_as_admin`: "))
            << reply.error();
    }
    // No refused call creates the layers key.
    EXPECT_FALSE(registry.has_key(std::string(elevation::kLayersKey)));
}

TEST_F(RunAsAdminCommandsTest, RelaunchActsOnTheCallingApplication) {
    // A launch result of 5 makes the relaunch answer its fixed error text and leave the windows
    // open.
    processes.shell_execute_result = 5;
    EXPECT_EQ(call("relaunch_as_admin").error(), "관리자 권한 실행이 취소되었습니다");
    EXPECT_TRUE(shell.has_window("settings"));
    // With a result of 33 the relaunch goes ahead, so every window is closed and exit code 0 is
    // requested.
    processes.shell_execute_result = 33;
    EXPECT_EQ(call("relaunch_as_admin")->dump(), "null");
    EXPECT_TRUE(shell.window_labels().empty());
    EXPECT_EQ(shell.exit_requests(), std::vector<int>{0});
}

}  // namespace
}  // namespace nivolet::app
