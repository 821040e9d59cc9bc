/*
 * Process calls for the desktop rules. They open and close process handles, read a process image
 * name, and get the executable's own path through read_grown_path. They also start programs and
 * run shell verbs. spawn_process builds one command line with append_argument, quoting each piece
 * so the child's C runtime splits it back into the same arguments. It closes both handles at once
 * without waiting.
 */
#include "platform/win32/win32_processes.h"

#include <windows.h>

#include <shellapi.h>

#include <vector>

#include "platform/win32/grown_path.h"
#include "platform/win32/native_handles.h"

namespace nivolet::platform::win32 {
namespace {

// One argument as the C runtime's command-line parser reads it back: quoted when it holds blanks or
// quotes, with the backslashes before a quote doubled.
void append_argument(std::wstring& line, const std::wstring& argument) {
    if (!line.empty()) line += L' ';
    // An empty argument is quoted, so it survives as "" instead of vanishing.
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        line += argument;
        return;
    }
    line += L'"';
    std::size_t backslashes = 0;
    for (const wchar_t unit : argument) {
        if (unit == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are counted only before a quote: in a\"b the single backslash becomes three,
        // one pair for itself and one to escape the quote.
        line.append(unit == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        line += unit;
    }
    line.append(backslashes * 2, L'\\');
    line += L'"';
}

}  // namespace

std::uint32_t Win32Processes::get_current_process_id() { return GetCurrentProcessId(); }

OsResult<Handle> Win32Processes::open_process(std::uint32_t access, bool inherit_handle,
                                              std::uint32_t process_id) {
    // Cleared so that a failure which sets no code reports 0.
    SetLastError(ERROR_SUCCESS);
    const HANDLE process = OpenProcess(access, inherit_handle ? TRUE : FALSE, process_id);
    if (process == nullptr) return std::unexpected(last_error());
    return from_native(process);
}

OsResult<std::string> Win32Processes::query_full_process_image_name(Handle process, std::uint32_t flags,
                                                                    std::uint32_t capacity) {
    // capacity is in wchar_t units; size goes in as that capacity and comes back as the number of
    // characters written, without the terminator.
    std::vector<wchar_t> buffer(capacity, L'\0');
    DWORD size = capacity;
    SetLastError(ERROR_SUCCESS);
    if (!QueryFullProcessImageNameW(to_native<HANDLE>(process), flags, buffer.data(), &size)) {
        return std::unexpected(last_error());
    }
    return narrow(buffer.data(), size);
}

bool Win32Processes::close_handle(Handle handle) { return CloseHandle(to_native<HANDLE>(handle)) != FALSE; }

OsResult<std::filesystem::path> Win32Processes::get_module_file_name() {
    // The fill reports the length GetModuleFileNameW wrote, which equals capacity when the path
    // was cut, so read_grown_path knows to grow.
    auto path = read_grown_path([](wchar_t* buffer, std::uint32_t capacity) -> OsResult<std::uint32_t> {
        SetLastError(ERROR_SUCCESS);
        const DWORD length = GetModuleFileNameW(nullptr, buffer, capacity);
        if (length == 0) return std::unexpected(last_error());
        return length;
    });
    if (!path) return std::unexpected(path.error());
    return std::filesystem::path(std::move(*path));
}

IoResult<void> Win32Processes::spawn_process(const std::filesystem::path& program,
                                             const std::vector<std::string>& arguments) {
    std::wstring line;
    // The program goes first, quoted by the same rules.
    append_argument(line, program.wstring());
    for (const auto& argument : arguments) append_argument(line, wide(argument));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    // Without an application name the system searches the path for the program, as a shell would.
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &started)) {
        return std::unexpected(IoError::os(GetLastError()));
    }
    // The child keeps running unwaited; only the handles to it are closed.
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    return {};
}

std::int64_t Win32Processes::shell_execute(Hwnd owner, const std::string& verb,
                                           const std::filesystem::path& file,
                                           const std::optional<std::string>& parameters,
                                           const std::optional<std::filesystem::path>& directory,
                                           std::int32_t show_command) {
    const std::wstring wide_verb = wide(verb);
    const std::wstring wide_file = file.wstring();
    const std::wstring wide_parameters = parameters ? wide(*parameters) : std::wstring();
    const std::wstring wide_directory = directory ? directory->wstring() : std::wstring();
    const HINSTANCE result = ShellExecuteW(to_native<HWND>(owner), wide_verb.c_str(), wide_file.c_str(),
                                           parameters ? wide_parameters.c_str() : nullptr,
                                           directory ? wide_directory.c_str() : nullptr, show_command);
    // The HINSTANCE carries ShellExecuteW's status as an integer, where values above 32 mean
    // success.
    return from_native(result);
}

}  // namespace nivolet::platform::win32
