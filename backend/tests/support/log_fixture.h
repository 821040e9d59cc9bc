#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "logger/log_line.h"
#include "logger/log_writer.h"
#include "platform/sim/sim_clock.h"
#include "support/data_folder_fixture.h"
#include "support/file_bytes.h"

namespace nivolet::testing {

// The log writer on a temporary data folder and a clock the test sets; everything queued is written
// before the fixture goes.
struct LogFixture : DataFolderFixture {
    LogFixture() { logger::install_log_platform({clock, files, folders}); }
    ~LogFixture() {
        logger::flush_log_for_tests();
        logger::remove_log_platform();
    }

    std::filesystem::path logs_folder() const { return data_dir() / "logs"; }
    std::optional<std::string> log_file(std::string_view date) const {
        return file_bytes(logs_folder() / logger::log_file_name(date));
    }

    platform::sim::SimClock clock;
};

}  // namespace nivolet::testing
