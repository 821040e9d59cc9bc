// The log writer on the real Linux files, with the disk filling up in the middle of a record.
#include <gtest/gtest.h>

#include <string>

#include "logger/log_writer.h"
#include "support/instants.h"
#include "support/linux/file_size_limit.h"
#include "support/log_fixture.h"

namespace nivolet::logger {
namespace {

using testing::utc_instant;

class LogWriterOnAFullDiskTest : public ::testing::Test, protected testing::LogFixture {};

TEST_F(LogWriterOnAFullDiskTest, ARecordThatCannotBeWrittenIsLostWholeAndTheNextIsWrittenNormally) {
    clock.set_now(utc_instant(2026, 12, 14, 14, 3, 7));
    write_log("INFO", "first");
    flush_log_for_tests();
    const std::string first = "14:03:07.000 [INFO] first\n";
    ASSERT_EQ(log_file("2026-12-14"), first);
    {
        // Room for a part of the next record only.
        const testing::FileSizeLimit full_disk(first.size() + 10);
        write_log("INFO", std::string(100, 'x'));
        flush_log_for_tests();
        EXPECT_EQ(log_file("2026-12-14"), first);
    }
    write_log("INFO", "after");
    flush_log_for_tests();
    EXPECT_EQ(log_file("2026-12-14"), first + "14:03:07.000 [INFO] after\n");
}

}  // namespace
}  // namespace nivolet::logger
