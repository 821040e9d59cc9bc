/*
 * Tests the day-file log writer through the fixture's settable clock and simulated files. Each
 * test sets the time, calls write_log, then calls flush_log_for_tests so the writer has finished
 * before log_file reads that day's text back. Together they pin the line format "HH:MM:SS.mmm
 * [LEVEL] text", day files named by local date, per-thread ordering under concurrent writers, and
 * recovery after a removed folder or a failed append.
 */
#include "logger/log_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/sim/sim_file_manager.h"
#include "support/instants.h"
#include "support/log_fixture.h"

namespace nivolet::logger {
namespace {

namespace fs = std::filesystem;
using std::chrono::microseconds;
using testing::utc_instant;

class LogWriterTest : public ::testing::Test, protected testing::LogFixture {};

TEST_F(LogWriterTest, AppendsTheLineOfTheReadingToThatDaysFile) {
    // 125.999 ms: milliseconds are truncated, not rounded.
    clock.set_now(utc_instant(2026, 12, 14, 14, 3, 7, microseconds{125'999}));
    write_log("INFO", "hello");
    write_log("WARN", "second");
    flush_log_for_tests();
    // 125'999 µs becomes .125, not .126, and both lines carry the one instant the clock was set
    // to.
    EXPECT_EQ(log_file("2026-12-14"), "14:03:07.125 [INFO] hello\n14:03:07.125 [WARN] second\n");
}

TEST_F(LogWriterTest, UsesLocalTimeForTheLineAndTheFile) {
    // 20:15 UTC plus a nine-hour offset is 05:15 on the 15th, so the line lands in the next day's
    // file and no file is made for the 14th.
    clock.set_now(utc_instant(2026, 12, 14, 20, 15, 0)).set_utc_offset(std::chrono::hours{9});
    write_log("INFO", "tomorrow already");
    flush_log_for_tests();
    EXPECT_EQ(log_file("2026-12-15"), "05:15:00.000 [INFO] tomorrow already\n");
    EXPECT_EQ(log_file("2026-12-14"), std::nullopt);
}

TEST_F(LogWriterTest, ALineBelongsToTheDayItWasWrittenOn) {
    clock.set_now(utc_instant(2026, 12, 14, 23, 59, 59, microseconds{999'999}));
    write_log("INFO", "before midnight");
    // Midnight passes before the writer gets to the line.
    clock.set_now(utc_instant(2026, 12, 15));
    write_log("INFO", "after midnight");
    flush_log_for_tests();
    // Each line keeps the time read when write_log was called: .999999 s truncates to .999 and
    // stays on the 14th although the clock moved on before the flush.
    EXPECT_EQ(log_file("2026-12-14"), "23:59:59.999 [INFO] before midnight\n");
    EXPECT_EQ(log_file("2026-12-15"), "00:00:00.000 [INFO] after midnight\n");
}

// Lines from different threads may interleave, but each thread's indices must appear as 0, 1, 2
// and so on with none lost or repeated, 8 × 200 = 1600 lines in all.
TEST_F(LogWriterTest, ConcurrentWritersKeepTheirOwnOrder) {
    constexpr int kThreads = 8;
    constexpr int kLines = 200;
    clock.set_now(utc_instant(2026, 12, 14, 8));
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
        writers.emplace_back([t] {
            for (int i = 0; i < kLines; ++i) write_log("INFO", std::to_string(t) + ":" + std::to_string(i));
        });
    }
    for (auto& writer : writers) writer.join();
    flush_log_for_tests();

    const auto text = log_file("2026-12-14");
    ASSERT_TRUE(text.has_value());
    std::vector<int> next(kThreads, 0);
    std::istringstream lines(*text);
    std::string line;
    int count = 0;
    const std::string lead = "08:00:00.000 [INFO] ";
    while (std::getline(lines, line)) {
        ASSERT_TRUE(line.starts_with(lead)) << line;
        const auto body = line.substr(lead.size());
        const auto colon = body.find(':');
        const int thread = std::stoi(body.substr(0, colon));
        const int index = std::stoi(body.substr(colon + 1));
        ASSERT_EQ(index, next[thread]) << "thread " << thread;
        ++next[thread];
        ++count;
    }
    EXPECT_EQ(count, kThreads * kLines);
}

TEST_F(LogWriterTest, ADeletedDataFolderIsCreatedAgainByTheNextLine) {
    clock.set_now(utc_instant(2026, 12, 14, 8));
    write_log("INFO", "first");
    flush_log_for_tests();
    // Removing the whole data folder also removes the first line, so only the second, written
    // after the folder is made again, is expected.
    fs::remove_all(data_dir());
    write_log("INFO", "second");
    flush_log_for_tests();
    EXPECT_EQ(log_file("2026-12-14"), "08:00:00.000 [INFO] second\n");
}

TEST_F(LogWriterTest, ALineThatCannotBeWrittenIsLostAndTheNextIsTriedAfresh) {
    clock.set_now(utc_instant(2026, 12, 14, 8));
    // Only the append for this line fails; the lost line is not retried after heal, so the file
    // holds just the later one.
    files.fail(platform::sim::FileOp::append_file, platform::IoError::os(32));
    write_log("INFO", "lost");
    flush_log_for_tests();
    files.heal();
    write_log("INFO", "kept");
    flush_log_for_tests();
    EXPECT_EQ(log_file("2026-12-14"), "08:00:00.000 [INFO] kept\n");
}

TEST_F(LogWriterTest, LogsFolderLiesInTheDataFolderAndIsCreated) {
    const fs::path folder = logs_dir();
    EXPECT_EQ(folder, logs_folder());
    EXPECT_TRUE(fs::is_directory(folder));
}

TEST_F(LogWriterTest, OpenLogsShowsTheLogsFolderAndIgnoresFailures) {
    platform::sim::SimFileManager file_manager;
    // The second call fails in the file manager yet returns normally, and shown() records only the
    // first call's folder.
    open_logs(data_folder, file_manager);
    file_manager.fail(platform::IoError::described("program not found"));
    open_logs(data_folder, file_manager);
    EXPECT_EQ(file_manager.shown(), std::vector<fs::path>{logs_folder()});
    EXPECT_TRUE(fs::is_directory(logs_folder()));
}

}  // namespace
}  // namespace nivolet::logger
