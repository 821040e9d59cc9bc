#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/system.h"

namespace nivolet::platform::sim {

struct SimProcess {
    std::u16string image_path;  // UTF-16, so that a test can give unpaired surrogates
    bool opens = true;          // false: OpenProcess is refused, as for a process with higher rights
};

struct ShellExecuteCall {
    Hwnd owner = 0;
    std::string verb;
    std::filesystem::path file;
    std::optional<std::string> parameters;
    std::optional<std::filesystem::path> directory;
    std::int32_t show_command = 0;
    friend bool operator==(const ShellExecuteCall&, const ShellExecuteCall&) = default;
};

struct SpawnCall {
    std::filesystem::path program;
    std::vector<std::string> arguments;
    friend bool operator==(const SpawnCall&, const SpawnCall&) = default;
};

// Simulated processes with their image paths, counting the handles opened on them; child process and
// shell starts are recorded, not made. Every method may be called from any thread.
class SimProcesses final : public ProcessApi {
public:
    SimProcesses& add_process(std::uint32_t pid, SimProcess process);
    SimProcesses& set_current_process_id(std::uint32_t pid);
    SimProcesses& set_module_file_name(std::filesystem::path path);

    std::size_t open_calls() const;
    std::size_t open_handles() const;
    std::vector<ShellExecuteCall> shell_executes() const;
    std::vector<SpawnCall> spawned() const;

    std::uint32_t get_current_process_id() override;
    OsResult<Handle> open_process(std::uint32_t access, bool inherit_handle,
                                  std::uint32_t process_id) override;
    OsResult<std::string> query_full_process_image_name(Handle process, std::uint32_t flags,
                                                        std::uint32_t capacity) override;
    bool close_handle(Handle handle) override;
    OsResult<std::filesystem::path> get_module_file_name() override;
    IoResult<void> spawn_process(const std::filesystem::path& program,
                                 const std::vector<std::string>& arguments) override;
    std::int64_t shell_execute(Hwnd owner, const std::string& verb, const std::filesystem::path& file,
                               const std::optional<std::string>& parameters,
                               const std::optional<std::filesystem::path>& directory,
                               std::int32_t show_command) override;

private:
    mutable std::mutex mutex_;
    std::map<std::uint32_t, SimProcess> processes_;
    std::map<Handle, std::uint32_t> open_;  // handle → process id
    std::size_t open_calls_ = 0;
    std::uint32_t current_pid_ = 1;
    std::filesystem::path module_file_name_ = "C:\\Program Files\\Nivolet\\Nivolet.exe";
    std::vector<ShellExecuteCall> shell_executes_;
    std::vector<SpawnCall> spawned_;
    Handle next_handle_ = 0x400;
};

}  // namespace nivolet::platform::sim
