/*
 * Provides the platform-backed app commands on a dispatcher whose services are all simulated. It
 * calls each command once with a typical payload and checks which calls succeed. It then counts
 * the side effects that reached the file-manager fake and the process fake.
 */
#include "lib/app/app_platform_commands.h"

#include <gtest/gtest.h>

#include "lib/app/command_fixture.h"
#include "platform/sim/sim_file_manager.h"
#include "platform/sim/sim_messages.h"
#include "platform/sim/sim_registry.h"
#include "platform/sim/sim_system_info.h"
#include "support/data_folder_fixture.h"
#include "support/own_process.h"

namespace nivolet::app {
namespace {

using nlohmann::json;

TEST(AppPlatformCommands, ServesEveryCommandOfTheApplicationShell) {
    testing::DataFolderFixture data;
    testing::CommandFixture commands;
    platform::sim::SimMessages messages;
    platform::sim::SimSystemInfo system_info;
    platform::sim::SimRegistry registry;
    testing::OwnProcess processes;
    processes.shell_execute_result = 2;  // refused: the test keeps its windows
    platform::sim::SimFileManager file_manager;
    // The braced list hands each simulated service to the command set in the order its services
    // struct expects.
    provide_app_platform_commands(commands.dispatcher, {data.folders, data.files, messages, system_info,
                                                        registry, processes, file_manager});

    const struct {
        const char* command;
        json payload;
        bool succeeds;
    } cases[] = {
        {"log_event", {{"level", "INFO"}, {"msg", "x"}}, true},
        {"open_logs", json::object(), true},
        {"get_registered", json::object(), true},
        {"set_registered", {{"data", "[]"}}, true},
        {"system_load", json::object(), true},
        {"run_as_admin_status", json::object(), true},
        {"set_run_as_admin", {{"enabled", false}}, true},
        {"relaunch_as_admin", json::object(), false},
    };
    // relaunch_as_admin is the only case expected to fail, because the shell start is refused; it
    // answers the fixed message below.
    for (const auto& c : cases) {
        const auto reply = commands.call(c.command, c.payload);
        EXPECT_EQ(reply.has_value(), c.succeeds) << c.command;
        if (!reply) {
            EXPECT_EQ(reply.error(), "관리자 권한 실행이 취소되었습니다") << c.command;
        }
    }
    // Exactly one command opened a file-manager window and exactly one attempted a shell start.
    EXPECT_EQ(file_manager.shown().size(), 1u);
    EXPECT_EQ(processes.shell_starts.size(), 1u);
}

}  // namespace
}  // namespace nivolet::app
