/*
 * Checks LinuxProcesses, which answers Windows-style process calls on Linux. Handles come from
 * open_process and must go back through close_handle; image_of pairs the two around
 * query_full_process_image_name. shell_execute returns a number above 32 on success and a small
 * code on failure. It starts programs with their argument string split but never through a shell.
 * spawn_process reports its failures as errno.
 */
#include "platform/linux/linux_processes.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "platform/win32_constants.h"

namespace nivolet::platform::linux_binding {
namespace {

// Character capacity passed to the image-name query whenever the test is not probing the buffer
// size.
constexpr std::uint32_t kPathCapacity = 260;

// Returns the image path of pid, or nullopt after storing the error of whichever step failed in
// failure, when one is given. The handle is closed whether or not the query succeeded, which keeps
// open_handles at zero.
std::optional<std::string> image_of(LinuxProcesses& processes, std::uint32_t pid, std::uint32_t capacity,
                                    OsError* failure = nullptr) {
    const auto handle = processes.open_process(kProcessQueryLimitedInformation, false, pid);
    if (!handle) {
        if (failure != nullptr) *failure = handle.error();
        return std::nullopt;
    }
    const auto path = processes.query_full_process_image_name(*handle, 0, capacity);
    processes.close_handle(*handle);
    if (!path && failure != nullptr) *failure = path.error();
    return path ? std::optional<std::string>(*path) : std::nullopt;
}

// Waits, on the folder's change notifications, until `done` holds or 10 s have passed.
bool wait_in_folder(const std::filesystem::path& folder, const std::function<bool()>& done) {
    const int watch = inotify_init1(IN_CLOEXEC);
    inotify_add_watch(watch, folder.c_str(), IN_CREATE | IN_CLOSE_WRITE | IN_ATTRIB);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool result = false;
    // done is checked before each wait. Each poll times out after one second, so the condition and
    // the deadline are rechecked even when no event arrives.
    while (!(result = done()) && std::chrono::steady_clock::now() < deadline) {
        pollfd changed{watch, POLLIN, 0};
        if (poll(&changed, 1, 1000) > 0) {
            char events[4096];
            // Draining the events keeps the next poll from returning at once for the same changes.
            [[maybe_unused]] const auto ignored = read(watch, events, sizeof events);
        }
    }
    close(watch);
    // result holds the outcome of the last check of done.
    return result;
}

TEST(LinuxProcesses, TheOwnProcessIsReportedUnderTheProductsWindowsName) {
    LinuxProcesses processes;
    const auto own = image_of(processes, processes.get_current_process_id(), kPathCapacity);
    ASSERT_TRUE(own);
    // The own process reads as a fixed Windows-style executable name in the folder of the running
    // executable, while get_module_file_name gives the real path.
    EXPECT_EQ(*own, (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "Nivolet.exe").string());
    EXPECT_EQ(processes.get_module_file_name(), std::filesystem::read_symlink("/proc/self/exe"));
}

TEST(LinuxProcesses, ImagePathsOfOtherProcessesAndTheFailures) {
    LinuxProcesses processes;
    const auto parent = static_cast<std::uint32_t>(getppid());
    const auto expected = std::filesystem::read_symlink("/proc/" + std::to_string(parent) + "/exe").string();
    EXPECT_EQ(image_of(processes, parent, kPathCapacity), expected);

    OsError failure;
    // The capacity must leave room for one more character. Exactly the path's length fails with
    // the insufficient-buffer error and one more succeeds, so a 20-character path needs a capacity
    // of 21.
    EXPECT_FALSE(image_of(processes, parent, static_cast<std::uint32_t>(expected.size()), &failure));
    EXPECT_EQ(failure, OsError{kErrorInsufficientBuffer});
    EXPECT_TRUE(image_of(processes, parent, static_cast<std::uint32_t>(expected.size() + 1)));
    // Process id 0 and a very large id are both refused as invalid parameters.
    EXPECT_FALSE(image_of(processes, 0, kPathCapacity, &failure));
    EXPECT_EQ(failure, OsError{kErrorInvalidParameter});
    EXPECT_FALSE(image_of(processes, 0x3FFFFFF0, kPathCapacity, &failure));
    EXPECT_EQ(failure, OsError{kErrorInvalidParameter});
    // A handle that was never opened is refused by both the query and close_handle.
    EXPECT_EQ(processes.query_full_process_image_name(12345, 0, kPathCapacity).error(),
              OsError{kErrorInvalidHandle});
    EXPECT_FALSE(processes.close_handle(12345));
    // Every handle that image_of opened has been closed again.
    EXPECT_EQ(processes.open_handles(), 0u);
}

TEST(LinuxProcesses, OpenStartsTheProgramWithItsArgumentsSplitAndNeverThroughAShell) {
    LinuxProcesses processes;
    // The process id in the name keeps runs in separate processes apart.
    const auto folder =
        std::filesystem::temp_directory_path() / ("nivolet-launch-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    // The argument string is split on spaces, with quotes grouping words, so "two words" is one
    // argument. $(touch pwned) and ;semicolon reach touch as literal names. touch runs in the
    // given folder, so its relative names land there.
    const auto result =
        processes.shell_execute(0, "open", "/usr/bin/touch",
                                R"x("two words" plain "$(touch pwned)" ;semicolon)x", folder, kSwShowNormal);
    EXPECT_GT(result, 32);
    // The program runs on its own, so the test waits on the folder until all four files exist.
    const bool made = wait_in_folder(folder, [&] {
        return std::filesystem::exists(folder / "two words") && std::filesystem::exists(folder / "plain") &&
               std::filesystem::exists(folder / "$(touch pwned)") &&
               std::filesystem::exists(folder / ";semicolon");
    });
    EXPECT_TRUE(made);
    // The absence of a pwned file shows that no shell expanded the command substitution.
    EXPECT_FALSE(std::filesystem::exists(folder / "pwned"));
    std::filesystem::remove_all(folder);
}

TEST(LinuxProcesses, ShellExecuteAnswers) {
    LinuxProcesses processes;
    struct Case {
        std::string verb;
        std::filesystem::path file;
        std::int64_t result;
    };
    // runas, missing files, an empty file name, an unknown verb and a bare name absent from PATH
    // each give their small code instead of starting anything.
    const std::vector<Case> cases{
        {"runas", "/usr/bin/true", 5},    // nothing elevates here: refused as access denied
        {"open", "/no/such/program", 2},  // file not found
        {"open", "", 2},
        {"print", "/usr/bin/true", 31},          // no association for the verb
        {"open", "nivolet-no-such-command", 2},  // not on the search path
    };
    for (const auto& c : cases) {
        EXPECT_EQ(processes.shell_execute(0, c.verb, c.file, std::nullopt, std::nullopt, kSwShowNormal),
                  c.result)
            << c.verb << " " << c.file;
    }
    // An empty verb acts like open and starts the program.
    EXPECT_GT(processes.shell_execute(0, "", "/usr/bin/true", std::nullopt, std::nullopt, kSwShowNormal), 32);
}

TEST(LinuxProcesses, SpawningAMissingProgramAnswersItsErrno) {
    LinuxProcesses processes;
    // spawn_process reports a missing program as ENOENT, and it starts a program given no
    // arguments.
    EXPECT_EQ(processes.spawn_process("/no/such/program", {"x"}).error(), IoError::os(ENOENT));
    EXPECT_TRUE(processes.spawn_process("/usr/bin/true", {}));
}

}  // namespace
}  // namespace nivolet::platform::linux_binding
