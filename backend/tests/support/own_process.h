/*
 * Fakes ProcessApi for the elevation rules. get_module_file_name answers whatever module_file_name
 * holds, and a test may set that to an error. shell_execute appends each call to shell_starts and
 * returns shell_execute_result. The process id is 1. Opening processes, reading image names,
 * closing handles and spawning all fail with fixed errors, so the code under test never reaches a
 * real process.
 */
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/system.h"
#include "platform/win32_constants.h"

namespace nivolet::testing {

// The program's own process as the elevation rules see it: its executable path (or the failure to read
// it) and what a shell start answers. Starts are recorded, never made; the window-list calls are not part
// of it and fail.
class OwnProcess final : public platform::ProcessApi {
public:
    struct ShellStart {
        platform::Hwnd owner;
        std::string verb;
        std::filesystem::path file;
        std::optional<std::string> parameters;
        std::optional<std::filesystem::path> directory;
        std::int32_t show_command;
    };

    // This is the default answer. A test can assign an unexpected OsError to make the lookup fail.
    platform::OsResult<std::filesystem::path> module_file_name =
        std::filesystem::path("C:\\Program Files\\Nivolet\\Nivolet.exe");
    // Every shell_execute call returns this unchanged; set it to test other answers.
    std::int64_t shell_execute_result = 42;
    std::vector<ShellStart> shell_starts;

    std::uint32_t get_current_process_id() override { return 1; }
    platform::OsResult<platform::Handle> open_process(std::uint32_t, bool, std::uint32_t) override {
        return std::unexpected(platform::OsError{platform::kErrorAccessDenied});
    }
    platform::OsResult<std::string> query_full_process_image_name(platform::Handle, std::uint32_t,
                                                                  std::uint32_t) override {
        return std::unexpected(platform::OsError{platform::kErrorInvalidHandle});
    }
    // Closing a handle always reports failure.
    bool close_handle(platform::Handle) override { return false; }
    platform::OsResult<std::filesystem::path> get_module_file_name() override { return module_file_name; }
    platform::IoResult<void> spawn_process(const std::filesystem::path&,
                                           const std::vector<std::string>&) override {
        return std::unexpected(platform::IoError::described("program not found"));
    }
    std::int64_t shell_execute(platform::Hwnd owner, const std::string& verb,
                               const std::filesystem::path& file,
                               const std::optional<std::string>& parameters,
                               const std::optional<std::filesystem::path>& directory,
                               std::int32_t show_command) override {
        // The call is recorded whatever shell_execute_result says, so a test sees the start even
        // when it scripted a refusal.
        shell_starts.push_back({owner, verb, file, parameters, directory, show_command});
        return shell_execute_result;
    }
};

}  // namespace nivolet::testing
