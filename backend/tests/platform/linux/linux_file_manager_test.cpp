/*
 * Checks that LinuxFileManager::show_folder hands the folder to whatever xdg-open is found first
 * on PATH, as a single argument. It also checks that a handler missing from PATH, like any program
 * spawn_detached cannot find, fails with ENOENT.
 */
#include "platform/linux/linux_file_manager.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <filesystem>

#include "platform/linux/child_process.h"
#include "support/file_bytes.h"
#include "support/linux/scoped_env.h"
#include "support/temp_folder.h"

namespace nivolet::platform::linux_binding {
namespace {

namespace fs = std::filesystem;

// Reads what a child wrote into the pipe: the open waits for the writer, so nothing is timed.
std::string read_fifo(const fs::path& fifo) {
    const int fd = ::open(fifo.c_str(), O_RDONLY);
    // A failed open returns marker text, so the comparison below fails with a readable value.
    if (fd < 0) return "(fifo not opened)";
    std::string text;
    std::array<char, 256> chunk{};
    ssize_t got = 0;
    // Reading stops at end-of-file, which comes when the script's output redirect closes the pipe,
    // or on a read error.
    while ((got = ::read(fd, chunk.data(), chunk.size())) > 0)
        text.append(chunk.data(), static_cast<std::size_t>(got));
    ::close(fd);
    return text;
}

TEST(LinuxFileManager, OpensTheFolderWithTheDesktopsHandlerAsOneArgument) {
    // A stand-in for xdg-open on PATH that reports its arguments through a pipe.
    testing::TempFolder bin;
    const fs::path fifo = bin.path() / "reported";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The script writes its argument count, then each argument, each followed by a bar, into the
    // FIFO.
    testing::put_file(bin.path() / "xdg-open",
                      "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > \"" + fifo.string() + "\"\n");
    // owner_all sets the execute bit that the PATH search needs.
    fs::permissions(bin.path() / "xdg-open", fs::perms::owner_all);
    // The script folder comes first, so its xdg-open is found before any installed one; the system
    // folders follow it.
    const testing::ScopedEnv path("PATH", bin.path().string() + ":/usr/bin:/bin");

    ASSERT_TRUE(
        LinuxFileManager().show_folder("/home/ada/.config/com.morvelworks.nivolet/my logs").has_value());
    // The leading 1 shows that the path, space and all, arrived as a single argument.
    EXPECT_EQ(read_fifo(fifo), "1|/home/ada/.config/com.morvelworks.nivolet/my logs|");
}

TEST(LinuxFileManager, AMissingHandlerIsReportedAsNotFound) {
    testing::TempFolder empty;
    // A PATH naming only an empty folder leaves no handler to find.
    const testing::ScopedEnv path("PATH", empty.path().string());
    EXPECT_EQ(LinuxFileManager().show_folder("/tmp").error(), IoError::os(ENOENT));
    EXPECT_EQ(spawn_detached("no-such-program-here", {}).error(), IoError::os(ENOENT));
}

}  // namespace
}  // namespace nivolet::platform::linux_binding
