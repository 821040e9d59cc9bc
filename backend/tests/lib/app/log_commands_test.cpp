/*
 * Drives the log_event and open_logs commands through a dispatcher, then reads back the day's log
 * file. log_event writes the page's level and message exactly as given, after a timestamp taken
 * from the simulated clock. An invalid argument writes nothing at all. open_logs asks the file
 * manager to show the logs folder and answers null even when that request fails.
 */
#include "lib/app/log_commands.h"

#include <gtest/gtest.h>

#include "lib/app/command_fixture.h"
#include "platform/sim/sim_file_manager.h"
#include "support/instants.h"
#include "support/log_fixture.h"

namespace nivolet::app {
namespace {

using nlohmann::json;

class LogCommandsTest : public ::testing::Test,
                        protected testing::LogFixture,
                        protected testing::CommandFixture {
protected:
    LogCommandsTest() {
        // 09:00:01 plus 2,000 microseconds is why each line starts with 09:00:01.002.
        clock.set_now(testing::utc_instant(2026, 12, 14, 9, 0, 1, std::chrono::microseconds{2'000}));
        provide_log_commands(dispatcher, data_folder, file_manager);
    }

    platform::sim::SimFileManager file_manager;
};

TEST_F(LogCommandsTest, LogEventWritesThePagesLineAsItCame) {
    for (const json& payload : {json{{"level", "DEBUG"}, {"msg", "[main] poll"}},
                                json{{"level", "anything"}, {"msg", ""}, {"extra", 1}}}) {
        const auto reply = call("log_event", payload);
        ASSERT_TRUE(reply.has_value()) << reply.error();
        EXPECT_TRUE(reply->is_null());
    }
    // Log lines are queued, so the file is read only after a flush.
    logger::flush_log_for_tests();
    EXPECT_EQ(log_file("2026-12-14"), "09:00:01.002 [DEBUG] [main] poll\n09:00:01.002 [anything] \n");
}

TEST_F(LogCommandsTest, LogEventWithABadArgumentWritesNothing) {
    const struct {
        json payload;
        std::string error;
    } cases[] = {
        {json{{"msg", "x"}},
         "invalid args `level` for command `log_event`: command log_event missing required key level"},
        {json{{"level", "INFO"}},
         "invalid args `msg` for command `log_event`: command log_event missing required key msg"},
        {json{{"level", nullptr}, {"msg", "x"}},
         "invalid args `level` for command `log_event`: invalid type: null"},
    };
    for (const auto& c : cases) {
        const auto reply = call("log_event", c.payload);
        ASSERT_FALSE(reply.has_value());
        EXPECT_TRUE(reply.error().starts_with(c.error)) << reply.error();
    }
    logger::flush_log_for_tests();
    // nullopt means the day's file was never created, not merely left empty.
    EXPECT_EQ(log_file("2026-12-14"), std::nullopt);
}

TEST_F(LogCommandsTest, OpenLogsAnswersNullWhetherOrNotTheFolderCouldBeShown) {
    ASSERT_TRUE(call("open_logs").has_value());
    // From here on, every show request to the file manager fails.
    file_manager.fail(platform::IoError::described("program not found"));
    const auto reply = call("open_logs");
    ASSERT_TRUE(reply.has_value());
    EXPECT_TRUE(reply->is_null());
    // shown() holds the logs folder once, and the failing call still answered null.
    EXPECT_EQ(file_manager.shown(), std::vector<std::filesystem::path>{logs_folder()});
}

}  // namespace
}  // namespace nivolet::app
