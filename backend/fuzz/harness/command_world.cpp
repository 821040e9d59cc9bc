/*
 * Builds one simulated machine on which every registered command can run from fuzz input. The
 * constructor first fixes the clock, folders, disk, error texts and system info, and installs the
 * log platform over them. It then lays out monitors, windows, processes, an icon and the menu
 * answer, and finally registers the app, platform, window and online commands on the dispatcher.
 * Each `start_thread` is replaced by `run_now`, so commands finish inside the call that starts
 * them. The destructor drains queued work before it tears the logger down.
 */
#include "harness/command_world.h"

#include "config/identity.h"
#include "lib/app/app_commands.h"
#include "lib/app/app_platform_commands.h"
#include "lib/windows/window_commands.h"
#include "logger/log_writer.h"

namespace nivolet::fuzz {
namespace {

constexpr std::int64_t kToolWindow = 0x80;
constexpr std::uint32_t kBarPid = 1;
constexpr std::uint32_t kProgramPid = 20;
constexpr std::uint32_t kRefusedPid = 30;

// Runs the body on the calling thread before returning, so the order of events depends only on the
// input and never on scheduling.
void run_now(std::function<void()> body) { body(); }

}  // namespace

CommandWorld::CommandWorld() {
    clock.set_now(std::chrono::sys_days{std::chrono::year{2026} / 12 / 14} + std::chrono::hours{9});
    folders.set_roaming(std::filesystem::path(kDataRoot));
    folders.set_temp(std::filesystem::path(kTempFolder));
    folders.set_system(std::filesystem::path(kSystemFolder));
    (void)disk.create_dir_all(kDataRoot);
    (void)disk.create_dir_all(kTempFolder);
    (void)disk.create_dir_all(kSystemFolder);
    messages.set(0x80070578, u"Invalid window handle.\r\n");
    messages.set(0x80070005, u"Access is denied.\r\n");
    messages.set(2, u"No such file or directory");
    system_info.set_ui_languages(std::vector<std::string>{"ko-KR", "en-US"});
    system_info.set_system_times(platform::SystemTimes{500, 900, 300});
    // Comes after the clock and folders are set, because the log platform reads them. It stays
    // installed until the destructor removes it.
    logger::install_log_platform({clock, files, folders});

    desktop.add_monitor({{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 96});
    // The second monitor begins at x = 1920, where the first one ends, and has a different DPI
    // (144 against 96).
    desktop.add_monitor({{1920, 0, 3840, 1200}, {1920, 0, 3840, 1160}, 144});
    shell.add_window(
        "main", desktop.add_window(
                    {.title = u"bar", .rect = {100, 0, 1000, 36}, .ex_style = kToolWindow, .pid = kBarPid}));
    shell.add_window(
        "settings",
        desktop.add_window(
            {.title = u"settings", .rect = {200, 200, 900, 800}, .visible = false, .pid = kBarPid}));
    // The shell knows this label under a handle that was not obtained from `desktop.add_window`.
    shell.add_window("orphan", 0x5151);
    processes.add_process(kBarPid, {u"/apps/Nivolet.exe"});
    processes.add_process(kProgramPid, {u"/apps/edit.exe"});
    // The path holds an unpaired UTF-16 surrogate, which is not valid text.
    processes.add_process(kRefusedPid, {u"/apps/admin\xD800.exe", false});
    processes.set_current_process_id(kBarPid);
    processes.set_module_file_name("/apps/Nivolet.exe");
    desktop.add_window(
        {.title = u"Edit \xD83D\xDE00", .rect = {0, 0, 300, 200}, .frame = {7, 0, 7, 7}, .pid = kProgramPid});
    // The title holds a lone low surrogate, and the left edge is negative (-8).
    desktop.add_window(
        {.title = u"Bad \xDC00 title", .rect = {-8, 10, 400, 310}, .maximized = true, .pid = kProgramPid});
    // Its left edge, x = 1950, lies inside the second monitor's span of 1920 to 3840.
    desktop.add_window({.title = u"Admin", .rect = {1950, 50, 2600, 700}, .pid = kRefusedPid});
    icons.add_file_icon(kProgramPath, platform::sim::SimIcon{2, 2, std::vector<std::uint8_t>(16, 0x7F)});
    // The callback reads `menu_choice_` at the moment a menu is tracked, so `choose_menu_item`
    // must be called before the command that opens the menu.
    menus.on_track([this](const std::vector<platform::sim::SimMenuItem>&) { return menu_choice_; });

    app::provide_app_commands(dispatcher);
    app::provide_app_platform_commands(
        dispatcher, {folders, files, messages, system_info, registry, processes, file_manager});
    windows::WindowPlatform window_platform{desktop, desktop, desktop,   desktop,  menus,
                                            icons,   desktop, processes, messages, clock};
    window_platform.start_thread = run_now;
    windows::provide_window_commands(dispatcher, window_platform, tables);
    online::OnlinePlatform online_platform{
        http,
        crypto,
        files,
        disk,
        folders,
        processes,
        system_info,
        messages,
        online::ServiceSettings{"https://services.nivolet.invalid", "nvk_fuzz0000000000000000000000000000000",
                                "app_0123456789abcdef"},
        online::Deadlines{}};
    online_platform.start_thread = run_now;
    online_ = std::make_unique<online::OnlineServices>(std::move(online_platform));
    online::provide_online_commands(dispatcher, *online_);
}

CommandWorld::~CommandWorld() {
    // Runs the work still queued while every member is alive, and before the log is flushed, so
    // anything that work logs is written too.
    runtime.run_all();
    logger::flush_log_for_tests();
    logger::remove_log_platform();
}

std::filesystem::path CommandWorld::data_file(std::string_view name) const {
    // For example, `data_file("x")` gives `/home/user/roaming/<bundle identifier>/x`.
    return std::filesystem::path(kDataRoot) / std::string(config::kBundleIdentifier) / std::string(name);
}

}  // namespace nivolet::fuzz
