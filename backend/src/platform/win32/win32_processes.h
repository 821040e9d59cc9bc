/*
 * Declares the Windows implementation of ProcessApi: the running program's process id, opening and
 * closing process handles, reading a process's image name and the running module's path, starting
 * a program with arguments, and shell execution. Failures come back as OsResult or IoResult,
 * except close_handle, which answers with a bool, and shell_execute, which returns a raw integer.
 */
#pragma once

#include "platform/system.h"

namespace nivolet::platform::win32 {

class Win32Processes final : public ProcessApi {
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
    std::int64_t shell_execute(Hwnd owner, const std::string& verb, const std::filesystem::path& file,
                               const std::optional<std::string>& parameters,
                               const std::optional<std::filesystem::path>& directory,
                               std::int32_t show_command) override;
};

}  // namespace nivolet::platform::win32
