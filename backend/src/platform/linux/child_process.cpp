/*
 * Starts a program without waiting for it and hands its reaping to a detached thread, so the call
 * returns as soon as the spawn itself has succeeded or failed.
 */
#include "platform/linux/child_process.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <thread>

extern char** environ;

namespace nivolet::platform::linux_binding {

IoResult<void> spawn_detached(const std::string& program, const std::vector<std::string>& arguments) {
    // argv points into these strings, so they must outlive posix_spawnp; argv[0] is the program
    // name as given, and the list ends with the null posix_spawn needs.
    std::vector<std::string> owned;
    owned.reserve(arguments.size() + 1);
    owned.push_back(program);
    owned.insert(owned.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    argv.reserve(owned.size() + 1);
    for (auto& argument : owned) argv.push_back(argument.data());
    argv.push_back(nullptr);

    pid_t child = 0;
    const int result = ::posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv.data(), environ);
    // posix_spawnp returns its error number rather than setting errno.
    if (result != 0) return std::unexpected(IoError::os(static_cast<std::uint32_t>(result)));
    try {
        std::thread([child] {
            int status = 0;
            // Retries only when a signal interrupts the wait; any other result ends the thread.
            while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (...) {
        // Without a reaper the child stays a zombie until the process ends; it has been started all the same.
    }
    return {};
}

}  // namespace nivolet::platform::linux_binding
