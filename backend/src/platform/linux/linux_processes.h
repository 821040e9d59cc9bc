#pragma once

#include <expected>
#include <map>
#include <mutex>
#include <string>

#include "platform/system.h"

namespace nivolet::platform::linux_binding {

// Processes through /proc; programs started with posix_spawn, each argument passed as one, never through
// a shell. Process handles are entries of a table of process ids, each with the image the process ran when
// it was opened (or why it could not be read).
class LinuxProcesses final : public ProcessApi {
public:
    std::uint32_t get_current_process_id() override;
    OsResult<Handle> open_process(std::uint32_t access, bool inherit_handle,
                                  std::uint32_t process_id) override;
    OsResult<std::string> query_full_process_image_name(Handle process, std::uint32_t flags,
                                                        std::uint32_t capacity) override;
    bool close_handle(Handle handle) override;
    OsResult<std::filesystem::path> get_module_file_name() override;
    IoResult<void> spawn_process(const std::filesystem::path& program,
                                 const std::vector<std::string>& arguments) override;
    // "open" starts a program with its parameters split as a command line is, or hands any other existing
    // file to the desktop's opener; "runas" is refused, as nothing elevates a desktop program cleanly here.
    std::int64_t shell_execute(Hwnd owner, const std::string& verb, const std::filesystem::path& file,
                               const std::optional<std::string>& parameters,
                               const std::optional<std::filesystem::path>& directory,
                               std::int32_t show_command) override;

    std::size_t open_handles();

private:
    std::mutex mutex_;
    Handle next_handle_ = 0x100;
    std::map<Handle, std::expected<std::string, int>> processes_;
};

}  // namespace nivolet::platform::linux_binding
