/*
 * Tests reading, writing and clearing the RUNASADMIN entry stored under kLayersKey for the
 * program's own path, and relaunching elevated. A simulated registry, process source and message
 * table are passed to the functions as an ElevationPlatform, while a fake shell records window
 * saves, destroys and exit requests. The registry's open-key count must fall back to zero after
 * each call. Failures must come back as message text with the OS code, and only successful changes
 * and relaunches write to the day's log.
 */
#include "lib/elevation/run_as_admin.h"

#include <gtest/gtest.h>

#include "platform/sim/sim_messages.h"
#include "platform/sim/sim_registry.h"
#include "platform/utf.h"
#include "platform/win32_constants.h"
#include "shell/fake/fake_shell.h"
#include "support/instants.h"
#include "support/log_fixture.h"
#include "support/own_process.h"

namespace nivolet::elevation {
namespace {

using platform::RegistryValue;
using platform::sim::RegistryOp;

// Encodes each UTF-16 unit low byte first, so u"R" (0x0052) becomes bytes 0x52, 0x00. Units are
// copied as they are, so embedded and trailing nulls survive and a 13-unit string gives 26 bytes.
RegistryValue utf16_value(std::uint32_t type, std::u16string_view text) {
    RegistryValue value{type, {}};
    for (const char16_t unit : text) {
        value.data.push_back(static_cast<std::byte>(unit & 0xFF));
        value.data.push_back(static_cast<std::byte>(unit >> 8));
    }
    return value;
}

// In these cases matching ignores case, including U+0131 upper-casing to I, and accepts kRegSz,
// kRegExpandSz and kRegMultiSz. The word must lie whole inside one null-terminated string, and
// DWORD and type-3 data do not count even when the bytes spell the word.
TEST(RunAsAdminFlag, WhatCountsAsSet) {
    using namespace std::string_view_literals;
    struct Case {
        const char* name;
        RegistryValue value;
        bool set;
    };
    const Case cases[] = {
        {"the flag as written", utf16_value(platform::kRegSz, u"~ RUNASADMIN\0"sv), true},
        {"among other flags", utf16_value(platform::kRegSz, u"~ HIGHDPIAWARE RUNASADMIN WIN8RTM\0"sv), true},
        {"in small letters", utf16_value(platform::kRegSz, u"~ runasadmin\0"sv), true},
        {"dotless i upper-cases to I", utf16_value(platform::kRegSz, u"~ RUNASADM\u0131N\0"sv), true},
        {"without a terminating null", utf16_value(platform::kRegSz, u"RUNASADMIN"sv), true},
        {"an expandable string", utf16_value(platform::kRegExpandSz, u"%X% RUNASADMIN\0"sv), true},
        {"one of several strings", utf16_value(platform::kRegMultiSz, u"WIN7RTM\0RunAsAdmin\0\0"sv), true},
        {"split across strings", utf16_value(platform::kRegMultiSz, u"RUNAS\0ADMIN\0\0"sv), false},
        {"split by a null in a plain string", utf16_value(platform::kRegSz, u"RUNAS\0ADMIN\0"sv), false},
        {"another flag only", utf16_value(platform::kRegSz, u"~ WIN7RTM\0"sv), false},
        {"empty", utf16_value(platform::kRegSz, u""sv), false},
        {"a DWORD",
         RegistryValue{platform::kRegDword, {std::byte{1}, std::byte{0}, std::byte{0}, std::byte{0}}}, false},
        {"binary holding the text", utf16_value(3, u"RUNASADMIN"sv), false},
    };
    for (const auto& c : cases) EXPECT_EQ(counts_as_set(c.value), c.set) << c.name;
}

// The written value is the string "~ RUNASADMIN" plus its terminating null: 13 units, so 26 bytes
// of type kRegSz.
TEST(RunAsAdminFlag, IsWrittenAsTwentySixBytesOfUtf16) {
    const RegistryValue value = run_as_admin_value();
    EXPECT_EQ(value.type, platform::kRegSz);
    EXPECT_EQ(value.data.size(), 26u);
    EXPECT_EQ(value, utf16_value(platform::kRegSz, std::u16string_view(u"~ RUNASADMIN\0", 13)));
}

// Each test gets a fresh simulated registry, message table and process source, a fixed clock so
// log lines carry a known time, and a shell holding four windows.
class RunAsAdminTest : public ::testing::Test, protected testing::LogFixture {
protected:
    RunAsAdminTest() {
        clock.set_now(testing::utc_instant(2026, 12, 14, 10));
        // The texts for codes 5 and 2 are what the failure cases below expect before the " (os
        // error N)" suffix.
        messages.set(5, u"Access is denied.\r\n").set(2, u"The system cannot find the file specified.\r\n");
        shell.add_window("main", 0x100)
            .add_window("bar-1", 0x200)
            .add_window("settings", 0x300)
            .add_window("update", 0x400);
    }

    // Reads the value named by exe_name, which is the path the process source reports unless a
    // test changes it.
    std::optional<RegistryValue> flag() { return registry.value(std::string(kLayersKey), exe_name); }
    // Flushes the logger before reading so that lines still buffered appear; a missing log reads
    // as empty text.
    std::string log_today() {
        logger::flush_log_for_tests();
        return log_file("2026-12-14").value_or("");
    }

    const std::string exe_name = "C:\\Program Files\\Nivolet\\Nivolet.exe";
    platform::sim::SimRegistry registry;
    testing::OwnProcess processes;
    platform::sim::SimMessages messages;
    ElevationPlatform platform{registry, processes, messages};
    shell::fake::FakeShell shell;
};

TEST_F(RunAsAdminTest, StatusReadsTheValueNamedByTheOwnPath) {
    struct Case {
        const char* name;
        std::optional<RegistryValue> value;
        bool status;
    };
    using namespace std::string_view_literals;
    const Case cases[] = {
        {"flag set", utf16_value(platform::kRegSz, u"~ RUNASADMIN\0"sv), true},
        {"among others", utf16_value(platform::kRegSz, u"~ DISABLEDXMAXIMIZEDWINDOWEDMODE RUNASADMIN\0"sv),
         true},
        {"other flags only", utf16_value(platform::kRegSz, u"~ WIN8RTM\0"sv), false},
        {"a DWORD", RegistryValue{platform::kRegDword, std::vector<std::byte>(4, std::byte{1})}, false},
        {"no value", std::nullopt, false},
    };
    // Each case builds its own registry with the key present and another program's flag beside it,
    // so only a value under exactly exe_name can make the status true.
    for (const auto& c : cases) {
        platform::sim::SimRegistry fresh;
        fresh.put_key(std::string(kLayersKey));
        if (c.value) fresh.put(std::string(kLayersKey), exe_name, *c.value);
        // Another program's flag never counts.
        fresh.put(std::string(kLayersKey), "C:\\Other\\Other.exe", run_as_admin_value());
        EXPECT_EQ(run_as_admin_status({fresh, processes, messages}), c.status) << c.name;
        // Reading must close every key it opened, whatever the outcome.
        EXPECT_EQ(fresh.open_keys(), 0u) << c.name;
    }
}

// A missing key reads as false, and reading must not create it.
TEST_F(RunAsAdminTest, StatusWithoutTheKeyIsFalseAndDoesNotCreateIt) {
    EXPECT_FALSE(run_as_admin_status(platform));
    EXPECT_FALSE(registry.has_key(std::string(kLayersKey)));
    // A query failure with code 5 on an existing flag also reads as false rather than as an error.
    registry.put(std::string(kLayersKey), exe_name, run_as_admin_value()).fail(RegistryOp::query_value, 5);
    EXPECT_FALSE(run_as_admin_status(platform));
    EXPECT_EQ(registry.open_keys(), 0u);
}

// Setting overwrites the existing value instead of adding to its flags, so "~ WIN8RTM
// HIGHDPIAWARE" becomes exactly run_as_admin_value(). Clearing deletes the value rather than
// writing an empty one, and each change logs one line.
TEST_F(RunAsAdminTest, SettingReplacesOtherFlagsAndClearingRemovesTheValue) {
    using namespace std::string_view_literals;
    registry.put(std::string(kLayersKey), exe_name,
                 utf16_value(platform::kRegSz, u"~ WIN8RTM HIGHDPIAWARE\0"sv));
    ASSERT_TRUE(set_run_as_admin(platform, true).has_value());
    EXPECT_EQ(flag(), run_as_admin_value());
    EXPECT_TRUE(run_as_admin_status(platform));

    ASSERT_TRUE(set_run_as_admin(platform, false).has_value());
    EXPECT_EQ(flag(), std::nullopt);
    EXPECT_FALSE(run_as_admin_status(platform));
    EXPECT_EQ(registry.open_keys(), 0u);
    EXPECT_EQ(
        log_today(),
        "10:00:00.000 [INFO] run_as_admin set to true\n10:00:00.000 [INFO] run_as_admin set to false\n");
}

// Clearing leaves the key in place afterwards with no values. With the value already absent, a
// delete failure with code 5 does not make clearing fail, and both calls still log.
TEST_F(RunAsAdminTest, ClearingCreatesAMissingKeyAndIgnoresAMissingValue) {
    ASSERT_TRUE(set_run_as_admin(platform, false).has_value());
    EXPECT_TRUE(registry.has_key(std::string(kLayersKey)));
    EXPECT_EQ(registry.value_count(std::string(kLayersKey)), 0u);
    registry.fail(RegistryOp::delete_value, 5);
    ASSERT_TRUE(set_run_as_admin(platform, false).has_value());
    EXPECT_EQ(
        log_today(),
        "10:00:00.000 [INFO] run_as_admin set to false\n10:00:00.000 [INFO] run_as_admin set to false\n");
}

// A failure to create the key, whether setting or clearing, or to write the value, comes back as
// the message for code 5 plus "(os error 5)". No key stays open and nothing is logged.
TEST_F(RunAsAdminTest, FailuresAnswerTheIoErrorTextAndLogNothing) {
    struct Case {
        const char* name;
        RegistryOp failing;
        bool enabled;
    };
    const Case cases[] = {
        {"key cannot be created", RegistryOp::create_key, true},
        {"key cannot be created, clearing", RegistryOp::create_key, false},
        {"value cannot be written", RegistryOp::set_value, true},
    };
    for (const auto& c : cases) {
        platform::sim::SimRegistry failing;
        failing.fail(c.failing, 5);
        const auto outcome = set_run_as_admin({failing, processes, messages}, c.enabled);
        ASSERT_FALSE(outcome.has_value()) << c.name;
        EXPECT_EQ(outcome.error(), "Access is denied. (os error 5)") << c.name;
        EXPECT_EQ(failing.open_keys(), 0u) << c.name;
    }
    EXPECT_EQ(log_today(), "");
}

// When the own path cannot be found, both setting and clearing fail with that OS error instead of
// naming a value by an empty path, and the key is never created.
TEST_F(RunAsAdminTest, SettingWithoutTheOwnPathFailsInsteadOfFlaggingTheUnnamedValue) {
    processes.module_file_name = std::unexpected(platform::OsError{2});
    for (const bool enabled : {true, false}) {
        const auto outcome = set_run_as_admin(platform, enabled);
        ASSERT_FALSE(outcome.has_value());
        EXPECT_EQ(outcome.error(), "The system cannot find the file specified. (os error 2)");
    }
    EXPECT_FALSE(registry.has_key(std::string(kLayersKey)));
    EXPECT_EQ(log_today(), "");
}

// An accepted relaunch asks the shell to start the same executable with the runas verb, owner 0,
// no parameters or directory and a normal show command. The state is saved once, all four windows
// are destroyed and exit code 0 is requested.
TEST_F(RunAsAdminTest, AnAcceptedRelaunchDestroysEveryWindowAndExitsWithZero) {
    const auto outcome = relaunch_as_admin(platform, shell);
    ASSERT_TRUE(outcome.has_value()) << outcome.error();
    ASSERT_EQ(processes.shell_starts.size(), 1u);
    const auto& start = processes.shell_starts.front();
    EXPECT_EQ(start.owner, 0);
    EXPECT_EQ(start.verb, "runas");
    EXPECT_EQ(start.file, std::filesystem::path(exe_name));
    EXPECT_EQ(start.parameters, std::nullopt);
    EXPECT_EQ(start.directory, std::nullopt);
    EXPECT_EQ(start.show_command, platform::kSwShowNormal);
    EXPECT_EQ(shell.state_saves(), 1);
    for (const char* label : {"main", "bar-1", "settings", "update"})
        EXPECT_FALSE(shell.has_window(label)) << label;
    EXPECT_EQ(shell.exit_requests(), std::vector<int>{0});
    EXPECT_EQ(log_today(), "10:00:00.000 [INFO] relaunched as admin; destroying windows & exiting\n");
}

// Results 32, 5 and 0 all count as refused here, and each answers the same fixed message. The
// state is still saved on every attempt, giving three saves, while all four windows stay and no
// exit is asked for.
TEST_F(RunAsAdminTest, ARefusedRelaunchLeavesEverythingRunningButTheStateSaved) {
    for (const std::int64_t refused : {32, 5, 0}) {
        processes.shell_execute_result = refused;
        const auto outcome = relaunch_as_admin(platform, shell);
        ASSERT_FALSE(outcome.has_value());
        EXPECT_EQ(outcome.error(), "관리자 권한 실행이 취소되었습니다");
    }
    EXPECT_EQ(shell.state_saves(), 3);
    EXPECT_EQ(shell.window_labels().size(), 4u);
    EXPECT_TRUE(shell.exit_requests().empty());
    EXPECT_EQ(log_today(), "");
}

// Failing saves and destroys do not stop the relaunch: a destroy is still attempted for each of
// the four labels, and exit code 0 is requested.
TEST_F(RunAsAdminTest, RelaunchGoesOnWhenSavingOrDestroyingFails) {
    shell.fail("save_window_state", "state file locked").fail("destroy", "window gone");
    ASSERT_TRUE(relaunch_as_admin(platform, shell).has_value());
    EXPECT_EQ(processes.shell_starts.size(), 1u);
    const auto operations = shell.operations();
    for (const char* label : {"main", "bar-1", "settings", "update"}) {
        EXPECT_NE(std::find(operations.begin(), operations.end(), std::string("destroy ") + label),
                  operations.end())
            << label;
    }
    EXPECT_EQ(shell.exit_requests(), std::vector<int>{0});
}

// Without the own path the relaunch fails with the OS text before starting any process or saving
// state.
TEST_F(RunAsAdminTest, RelaunchWithoutTheOwnPathStartsNothing) {
    processes.module_file_name = std::unexpected(platform::OsError{5});
    const auto outcome = relaunch_as_admin(platform, shell);
    ASSERT_FALSE(outcome.has_value());
    EXPECT_EQ(outcome.error(), "Access is denied. (os error 5)");
    EXPECT_TRUE(processes.shell_starts.empty());
    EXPECT_EQ(shell.state_saves(), 0);
}

// On Windows an unpaired surrogate 0xD800 becomes U+FFFD, bytes EF BF BD in UTF-8; elsewhere the
// invalid byte 0xFF is replaced the same way. The value written by set_run_as_admin is named by
// that converted text, and a failing lookup yields an empty string.
TEST_F(RunAsAdminTest, ThePathNamesTheValueAsUtf8WithUnpairedSurrogatesReplaced) {
#ifdef _WIN32
    processes.module_file_name = std::filesystem::path(std::wstring(L"C:\\\xD800x\\N.exe"));
    EXPECT_EQ(exe_path_string(processes), "C:\\\xEF\xBF\xBDx\\N.exe");
#else
    processes.module_file_name = std::filesystem::path("/opt/\xFFx/nivolet");
    EXPECT_EQ(exe_path_string(processes), "/opt/\xEF\xBF\xBDx/nivolet");
#endif
    ASSERT_TRUE(set_run_as_admin(platform, true).has_value());
    EXPECT_TRUE(registry.value(std::string(kLayersKey), exe_path_string(processes)).has_value());
    processes.module_file_name = std::unexpected(platform::OsError{5});
    EXPECT_EQ(exe_path_string(processes), "");
}

}  // namespace
}  // namespace nivolet::elevation
