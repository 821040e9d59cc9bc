/*
 * Stands in for the Windows process calls. open_process reads a process's image once and keeps it
 * under a new handle number in a map guarded by mutex_, query_full_process_image_name answers from
 * that stored reading, and close_handle drops the entry, so a handle must be opened before it is
 * queried and closed to free it. Programs start through spawn, which runs posix_spawn or
 * posix_spawnp and leaves a detached thread to wait on each child. shell_execute turns the spawn's
 * errno into a ShellExecute-style result code.
 */
#include "platform/linux/linux_processes.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <thread>

#include "platform/linux/command_line.h"
#include "platform/linux/process_image.h"
#include "platform/utf.h"
#include "platform/win32_constants.h"

extern char** environ;

namespace nivolet::platform::linux_binding {
namespace {

constexpr std::int64_t kShellExecuteStarted = 42;  // any result above 32 means started
// The ShellExecute-style failures that shell_execute returns; shell_execute_result picks among
// them from an errno.
constexpr std::int64_t kSeErrFileNotFound = 2;
constexpr std::int64_t kSeErrAccessDenied = 5;
constexpr std::int64_t kSeErrBadFormat = 11;
constexpr std::int64_t kSeErrNoAssociation = 31;
constexpr const char* kDesktopOpener = "xdg-open";

// A started child is waited for on a thread of its own, so that none is left behind as a zombie.
void reap_when_done(pid_t child) {
    try {
        // The pid is captured by value and the thread is detached, so nothing joins it and it ends
        // on its own once the child exits.
        std::thread([child] {
            int status = 0;
            // The wait is retried only when a signal interrupts it; any other failure ends the
            // thread.
            while (waitpid(child, &status, 0) == -1 && errno == EINTR) {
            }
        }).detach();
    } catch (...) {
        // Without a thread the child is reaped by nobody; it still runs.
    }
}

// posix_spawn's error number; 0 once the program runs.
int spawn(const std::string& program, const std::vector<std::string>& arguments,
          const std::optional<std::filesystem::path>& directory) {
    // argv[0] is the program as given, followed by the arguments unchanged; each pointer below
    // points into argv_text, which has to outlive the spawn call.
    std::vector<std::string> argv_text{program};
    argv_text.insert(argv_text.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& argument : argv_text) argv.push_back(argument.data());
    // posix_spawn requires argv to end with a null pointer.
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The chdir happens in the child only; an absent or empty path leaves the child in this
    // process's working directory.
    if (directory && !directory->empty()) posix_spawn_file_actions_addchdir_np(&actions, directory->c_str());
    pid_t child = 0;
    // A name without a slash is looked up on the search path, as the system's own launcher would.
    const int result = program.find('/') == std::string::npos
                           ? posix_spawnp(&child, program.c_str(), &actions, nullptr, argv.data(), environ)
                           : posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    // The actions are destroyed on either outcome, because posix_spawn no longer needs them once
    // it has returned.
    posix_spawn_file_actions_destroy(&actions);
    // Only a started child is waited for; a failed spawn has no pid.
    if (result == 0) reap_when_done(child);
    return result;
}

// Worked cases: 0 gives 42 (above 32, so started), ENOENT gives 2, EACCES gives 5, ENOEXEC gives
// 11, and any errno not listed gives 31.
std::int64_t shell_execute_result(int error) {
    switch (error) {
        case 0:
            return kShellExecuteStarted;
        case ENOENT:
        case ENOTDIR:
            return kSeErrFileNotFound;
        case EACCES:
        case EPERM:
            return kSeErrAccessDenied;
        case ENOEXEC:
            return kSeErrBadFormat;
        default:
            return kSeErrNoAssociation;
    }
}

// A bare name is taken as a program for posix_spawnp to find; a path counts only if it is a
// regular file this process may execute, so a document's path goes to the opener instead.
bool is_program(const std::filesystem::path& file) {
    std::error_code error;
    if (file.native().find('/') == std::string::npos) return true;  // found on the search path, if anywhere
    // The error_code overload keeps is_regular_file from throwing, so a missing file just answers
    // false.
    return std::filesystem::is_regular_file(file, error) && access(file.c_str(), X_OK) == 0;
}

}  // namespace

std::uint32_t LinuxProcesses::get_current_process_id() { return static_cast<std::uint32_t>(getpid()); }

OsResult<Handle> LinuxProcesses::open_process(std::uint32_t, bool, std::uint32_t process_id) {
    // Reading the image now answers whether the process exists: a process that runs has an image link,
    // readable or not.
    auto image = reported_image_path(process_id);
    // Only a reading that failed for a reason other than permission refuses the handle, for
    // example ESRCH for pid 0; a denied reading still gets a handle and keeps its errno for the
    // later query.
    if (!image && image.error() != EACCES && image.error() != EPERM) {
        return std::unexpected(OsError{kErrorInvalidParameter});
    }
    std::lock_guard lock(mutex_);
    // Handles are counted up from next_handle_ and are not reused; the access and inherit
    // arguments are ignored.
    const Handle handle = next_handle_++;
    // The image is stored as it reads now, so a later query reports it even if the process has
    // exited since.
    processes_.emplace(handle, std::move(image));
    return handle;
}

OsResult<std::string> LinuxProcesses::query_full_process_image_name(Handle process, std::uint32_t,
                                                                    std::uint32_t capacity) {
    std::expected<std::string, int> path;
    {
        std::lock_guard lock(mutex_);
        const auto found = processes_.find(process);
        if (found == processes_.end()) return std::unexpected(OsError{kErrorInvalidHandle});
        // The reading is copied out under the lock, so the conversions below run without holding
        // it.
        path = found->second;
    }
    if (!path) {
        const bool denied = path.error() == EACCES || path.error() == EPERM;
        // A stored permission failure reports access denied; any other stored errno reports an
        // invalid handle.
        return std::unexpected(OsError{denied ? kErrorAccessDenied : kErrorInvalidHandle});
    }
    // capacity counts UTF-16 units, as the Windows call counts characters: with a capacity of 10,
    // a 9-unit path fits beside its NUL and a 10-unit path fails.
    const std::u16string units = utf8_to_utf16_lossy(*path);
    // The buffer holds the path and its terminating NUL.
    if (units.size() >= capacity) return std::unexpected(OsError{kErrorInsufficientBuffer});
    return utf16_to_utf8_lossy(units);
}

bool LinuxProcesses::close_handle(Handle handle) {
    std::lock_guard lock(mutex_);
    // True only when the handle was in the table, so the second close of the same handle answers
    // false.
    return processes_.erase(handle) == 1;
}

OsResult<std::filesystem::path> LinuxProcesses::get_module_file_name() {
    std::error_code error;
    // The link gives this executable's real path, not the renamed one that reported_image_path
    // gives for this process's own pid.
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return std::unexpected(OsError{static_cast<std::uint32_t>(error.value())});
    return path;
}

IoResult<void> LinuxProcesses::spawn_process(const std::filesystem::path& program,
                                             const std::vector<std::string>& arguments) {
    // No working directory is given, so the child keeps this process's.
    const int error = spawn(program.string(), arguments, std::nullopt);
    if (error != 0) return std::unexpected(IoError::os(static_cast<std::uint32_t>(error)));
    return {};
}

std::int64_t LinuxProcesses::shell_execute(Hwnd, const std::string& verb, const std::filesystem::path& file,
                                           const std::optional<std::string>& parameters,
                                           const std::optional<std::filesystem::path>& directory,
                                           std::int32_t) {
    // The checks run in this order: runas is refused first, an empty verb counts as open, any
    // other verb has no association, and an empty file reads as not found.
    if (verb == "runas") return kSeErrAccessDenied;
    if (!verb.empty() && verb != "open") return kSeErrNoAssociation;
    if (file.empty()) return kSeErrFileNotFound;
    // The parameters become separate arguments and never pass through a shell.
    if (is_program(file)) {
        return shell_execute_result(
            spawn(file.string(), split_command_line(parameters.value_or(std::string{})), directory));
    }
    std::error_code error;
    // A document has to exist before the opener starts, because the opener's own outcome is never
    // waited for.
    if (!std::filesystem::exists(file, error)) return kSeErrFileNotFound;
    // The file is the opener's only argument; any parameters are dropped.
    return shell_execute_result(spawn(kDesktopOpener, {file.string()}, directory));
}

// The number of handles opened and not yet closed.
std::size_t LinuxProcesses::open_handles() {
    std::lock_guard lock(mutex_);
    return processes_.size();
}

}  // namespace nivolet::platform::linux_binding
