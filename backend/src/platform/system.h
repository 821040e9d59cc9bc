#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/os_error.h"
#include "platform/types.h"

// The system facade: processes, registry, known folders, system times, memory, tick count, preferred UI
// languages, message texts, child processes, shell execute and the file manager. Texts are UTF-8 unless a
// rule must see the system's UTF-16 itself (message texts, registry data).
namespace nivolet::platform {

enum class MessageTable {
    system,  // FormatMessageW from the system table
    nt,      // FormatMessageW from the NT layer's table (ntdll)
};

class MessageApi {
public:
    virtual ~MessageApi() = default;

    // FormatMessageW for `code` in the default language, inserts ignored: the text exactly as the system
    // gave it (UTF-16, not trimmed), or the lookup's own error code.
    [[nodiscard]] virtual std::expected<std::u16string, std::uint32_t> format_message(std::uint32_t code,
                                                                                      MessageTable table) = 0;
};

class ProcessApi {
public:
    virtual ~ProcessApi() = default;

    virtual std::uint32_t get_current_process_id() = 0;
    [[nodiscard]] virtual OsResult<Handle> open_process(std::uint32_t access, bool inherit_handle,
                                                        std::uint32_t process_id) = 0;
    // QueryFullProcessImageNameW into a zero-filled buffer of `capacity` units.
    [[nodiscard]] virtual OsResult<std::string> query_full_process_image_name(Handle process,
                                                                              std::uint32_t flags,
                                                                              std::uint32_t capacity) = 0;
    virtual bool close_handle(Handle handle) = 0;
    // GetModuleFileNameW for the process's own module, the buffer grown until the path fits.
    [[nodiscard]] virtual OsResult<std::filesystem::path> get_module_file_name() = 0;
    // Starts a child process with the program and its arguments (each one argument, never through a
    // command interpreter); inherits environment and folder; the handles are released at once.
    [[nodiscard]] virtual IoResult<void> spawn_process(const std::filesystem::path& program,
                                                       const std::vector<std::string>& arguments) = 0;
    // ShellExecuteW: its result (above 32 when the start was made). Absent texts are passed as null.
    virtual std::int64_t shell_execute(Hwnd owner, const std::string& verb, const std::filesystem::path& file,
                                       const std::optional<std::string>& parameters,
                                       const std::optional<std::filesystem::path>& directory,
                                       std::int32_t show_command) = 0;
};

// The three counters of GetSystemTimes, each FILETIME as one 64-bit count of 100-nanosecond units.
struct SystemTimes {
    std::uint64_t idle = 0;
    std::uint64_t kernel = 0;  // includes the idle time
    std::uint64_t user = 0;
};

class SystemInfoApi {
public:
    virtual ~SystemInfoApi() = default;

    [[nodiscard]] virtual OsResult<SystemTimes> get_system_times() = 0;
    // GlobalMemoryStatusEx: dwMemoryLoad in percent.
    [[nodiscard]] virtual OsResult<std::uint32_t> global_memory_status_ex_memory_load() = 0;
    virtual std::uint64_t get_tick_count64() = 0;
    // GetUserPreferredUILanguages(MUI_LANGUAGE_NAME): language names such as "ko-KR", preferred first.
    [[nodiscard]] virtual OsResult<std::vector<std::string>> get_user_preferred_ui_languages() = 0;
};

inline constexpr Hkey kHkeyCurrentUser = static_cast<Hkey>(static_cast<std::int32_t>(0x80000001));

// A registry value as stored: its type and raw bytes (string types as UTF-16LE with their NULs).
struct RegistryValue {
    std::uint32_t type = 0;
    std::vector<std::byte> data;
    friend bool operator==(const RegistryValue&, const RegistryValue&) = default;
};

// Registry calls; failures carry the LSTATUS code. Value names and sub-keys are UTF-8.
class RegistryApi {
public:
    virtual ~RegistryApi() = default;

    [[nodiscard]] virtual OsResult<Hkey> reg_open_key_ex(Hkey root, const std::string& sub_key,
                                                         std::uint32_t access) = 0;
    // RegCreateKeyExW: non-volatile, no class, default security.
    [[nodiscard]] virtual OsResult<Hkey> reg_create_key_ex(Hkey root, const std::string& sub_key,
                                                           std::uint32_t access) = 0;
    [[nodiscard]] virtual OsResult<RegistryValue> reg_query_value_ex(Hkey key,
                                                                     const std::string& value_name) = 0;
    [[nodiscard]] virtual OsResult<void> reg_set_value_ex(Hkey key, const std::string& value_name,
                                                          const RegistryValue& value) = 0;
    [[nodiscard]] virtual OsResult<void> reg_delete_value(Hkey key, const std::string& value_name) = 0;
    virtual void reg_close_key(Hkey key) = 0;
};

// What a download has not written for this long is left over from one that ended with its program: a
// download that runs writes far more often.
inline constexpr std::chrono::minutes kDownloadLeftoverAge{1};

class KnownFolderApi {
public:
    virtual ~KnownFolderApi() = default;

    // SHGetKnownFolderPath(FOLDERID_RoamingAppData); the failure carries its HRESULT.
    [[nodiscard]] virtual OsResult<std::filesystem::path> roaming_app_data_folder() = 0;
    // A temporary folder that belongs to the current user alone (GetTempPathW, the user's own on Windows;
    // on Linux a new folder of the user's own for each call, where the program's earlier ones go once
    // nothing has been written in them for `kDownloadLeftoverAge`).
    [[nodiscard]] virtual OsResult<std::filesystem::path> temp_folder() = 0;
    // The Windows system folder (GetSystemDirectoryW), where system programs are started from by full path.
    [[nodiscard]] virtual OsResult<std::filesystem::path> system_folder() = 0;
};

class FileManagerApi {
public:
    virtual ~FileManagerApi() = default;

    // Shows the folder in the system's file manager without waiting for it.
    [[nodiscard]] virtual IoResult<void> show_folder(const std::filesystem::path& folder) = 0;
};

}  // namespace nivolet::platform
