#include "platform/linux/linux_registry.h"

#include <gtest/gtest.h>

#include "lib/elevation/run_as_admin.h"
#include "platform/linux/linux_messages.h"
#include "support/own_process.h"

namespace nivolet::platform::linux_binding {
namespace {

// This system has no such setting: the flag reads as off and cannot be set or cleared.
TEST(LinuxRegistry, RunAsAdministratorIsNoSettingOfThisSystem) {
    LinuxRegistry registry;
    LinuxMessages messages;
    testing::OwnProcess processes;
    processes.module_file_name = std::filesystem::path("/usr/bin/nivolet");
    const elevation::ElevationPlatform platform{registry, processes, messages};

    EXPECT_FALSE(elevation::run_as_admin_status(platform));
    for (const bool enabled : {true, false}) {
        const auto outcome = elevation::set_run_as_admin(platform, enabled);
        ASSERT_FALSE(outcome.has_value());
        EXPECT_EQ(outcome.error(),
                  "This system has no setting to always run a program as administrator (os error 1011)");
    }
}

}  // namespace
}  // namespace nivolet::platform::linux_binding
