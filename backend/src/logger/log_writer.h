#pragma once

#include <filesystem>
#include <string_view>

#include "common/data/data_folder.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/system.h"

// The diagnostic log: one file per local day in the logs folder of the data folder, appended to by one
// writer thread. write_log is the one way to write it.
namespace nivolet::logger {

// What the log reaches the system through. The composition root installs it once at start, before the
// first line; tests install one on a temporary data folder. The objects must outlive every line written
// while they are installed.
struct LogPlatform {
    platform::ClockApi& clock;
    platform::FileApi& files;
    platform::KnownFolderApi& folders;
};

// Waits for a line the writer is appending at that moment, then takes effect for every later line.
void install_log_platform(const LogPlatform& platform);
// Lines written while no platform is installed are dropped.
void remove_log_platform();

// Formats "HH:MM:SS.mmm [LEVEL] message" from one local reading of the clock, whose date chooses the file,
// and hands it to the writer thread. Callable from any thread; never waits for the disk and never fails.
// The first call starts the writer thread.
void write_log(std::string_view level, std::string_view message);

// The data folder joined with "logs", created (with every missing parent) on every call; never fails.
// Empty while no platform is installed.
std::filesystem::path logs_dir();
std::filesystem::path logs_dir_in(const data::DataFolderPlatform& platform);

// Deletes log files of days older than `days` (the set-up step passes 14); never fails, logs nothing.
void purge_old_logs(int days);

// Shows the logs folder of the data folder in the file manager; a failure is ignored.
void open_logs(const data::DataFolderPlatform& data_folder, platform::FileManagerApi& file_manager);

// Tests only: returns once every line written before the call has been handled by the writer thread.
void flush_log_for_tests();

}  // namespace nivolet::logger
