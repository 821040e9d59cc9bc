/*
 * Simulates processes for tests, keyed by process id, each with a scripted image path and a flag
 * for whether it opens. `open_process` hands out handles stepping by 4 and maps each to its
 * process id. `query_full_process_image_name` works only through such a handle, and `close_handle`
 * removes it. `open_calls` counts every attempt, failed ones included, while `open_handles` counts
 * handles not yet closed. Child processes and shell starts are only recorded, and the current
 * process id and module path are whatever the test set.
 */
#include "platform/sim/sim_processes.h"

#include "platform/utf.h"
#include "platform/win32_constants.h"

namespace nivolet::platform::sim {
namespace {

// What ShellExecuteW answers for a start it made.
constexpr std::int64_t kShellExecuteStarted = 42;

}  // namespace

SimProcesses& SimProcesses::add_process(std::uint32_t pid, SimProcess process) {
    const std::lock_guard lock(mutex_);
    processes_[pid] = std::move(process);
    return *this;
}

SimProcesses& SimProcesses::set_current_process_id(std::uint32_t pid) {
    const std::lock_guard lock(mutex_);
    current_pid_ = pid;
    return *this;
}

SimProcesses& SimProcesses::set_module_file_name(std::filesystem::path path) {
    const std::lock_guard lock(mutex_);
    module_file_name_ = std::move(path);
    return *this;
}

std::size_t SimProcesses::open_calls() const {
    const std::lock_guard lock(mutex_);
    return open_calls_;
}

std::size_t SimProcesses::open_handles() const {
    const std::lock_guard lock(mutex_);
    return open_.size();
}

std::vector<ShellExecuteCall> SimProcesses::shell_executes() const {
    const std::lock_guard lock(mutex_);
    return shell_executes_;
}

std::vector<SpawnCall> SimProcesses::spawned() const {
    const std::lock_guard lock(mutex_);
    return spawned_;
}

std::uint32_t SimProcesses::get_current_process_id() {
    const std::lock_guard lock(mutex_);
    return current_pid_;
}

OsResult<Handle> SimProcesses::open_process(std::uint32_t, bool, std::uint32_t process_id) {
    const std::lock_guard lock(mutex_);
    // Counted before any check, so refused and unknown ids add to the count too.
    ++open_calls_;
    const auto found = processes_.find(process_id);
    // An unknown id is an invalid parameter; a process that refuses is access denied.
    if (found == processes_.end()) return std::unexpected(OsError{kErrorInvalidParameter});
    if (!found->second.opens) return std::unexpected(OsError{kErrorAccessDenied});
    const Handle handle = next_handle_;
    next_handle_ += 4;
    open_[handle] = process_id;
    return handle;
}

OsResult<std::string> SimProcesses::query_full_process_image_name(Handle process, std::uint32_t,
                                                                  std::uint32_t capacity) {
    const std::lock_guard lock(mutex_);
    const auto handle = open_.find(process);
    if (handle == open_.end()) return std::unexpected(OsError{kErrorInvalidHandle});
    // Read at query time, so a later `add_process` for the same id changes the answer. The id
    // stays present because processes are only added or replaced.
    const std::u16string& path = processes_.at(handle->second).image_path;
    // The path and its terminating NUL must fit.
    if (path.size() + 1 > capacity) return std::unexpected(OsError{kErrorInsufficientBuffer});
    // The lossy conversion produces a plain string, so unpaired surrogates still give a successful
    // result.
    return utf16_to_utf8_lossy(path);
}

bool SimProcesses::close_handle(Handle handle) {
    const std::lock_guard lock(mutex_);
    // Closing an unknown or already-closed handle answers false.
    return open_.erase(handle) == 1;
}

OsResult<std::filesystem::path> SimProcesses::get_module_file_name() {
    const std::lock_guard lock(mutex_);
    return module_file_name_;
}

IoResult<void> SimProcesses::spawn_process(const std::filesystem::path& program,
                                           const std::vector<std::string>& arguments) {
    const std::lock_guard lock(mutex_);
    // Only recorded; it always succeeds.
    spawned_.push_back({program, arguments});
    return {};
}

std::int64_t SimProcesses::shell_execute(Hwnd owner, const std::string& verb,
                                         const std::filesystem::path& file,
                                         const std::optional<std::string>& parameters,
                                         const std::optional<std::filesystem::path>& directory,
                                         std::int32_t show_command) {
    const std::lock_guard lock(mutex_);
    shell_executes_.push_back({owner, verb, file, parameters, directory, show_command});
    // Gives the same constant for every call, whatever the arguments.
    return kShellExecuteStarted;
}

}  // namespace nivolet::platform::sim
