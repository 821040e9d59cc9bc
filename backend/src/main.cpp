/*
 * Entry point of the Linux build. It creates the Linux platform bindings, installs the log
 * platform and sets up the online services and the GTK shell. It builds the generated
 * configuration on a thread of its own, then registers the commands with the dispatcher and runs
 * the event loop. The bindings are locals of run, which never returns: std::exit does not unwind
 * the stack, so every reference handed to the logger, the services and the dispatcher stays valid
 * until the process ends. The order matters, because the log platform comes first and the
 * dispatcher is filled only after the shell exists.
 */
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>

#include "common/data/data_folder.h"
#include "config/app_context.h"
#include "config/embedded_assets.h"
#include "config/identity.h"
#include "lib/app/app_commands.h"
#include "lib/app/app_platform_commands.h"
#include "lib/app/config_thread.h"
#include "lib/app/dispatcher.h"
#include "lib/app/startup.h"
#include "lib/app/window_state_settings.h"
#include "lib/online/online_commands.h"
#include "lib/windows/window_commands.h"
#include "logger/log_writer.h"
#include "platform/http_client.h"
#include "platform/linux/curl_http_transport.h"
#include "platform/linux/gtk/gtk_desktop_hooks.h"
#include "platform/linux/linux_clock.h"
#include "platform/linux/linux_desktop.h"
#include "platform/linux/linux_file_manager.h"
#include "platform/linux/linux_files.h"
#include "platform/linux/linux_known_folders.h"
#include "platform/linux/linux_messages.h"
#include "platform/linux/linux_processes.h"
#include "platform/linux/linux_registry.h"
#include "platform/linux/linux_system_info.h"
#include "platform/linux/linux_writable_files.h"
#include "platform/linux/openssl_crypto.h"
#include "shell/blocking_pool.h"
#include "shell/gtk/gtk_shell.h"
#include "shell/gtk/toggle_maximize.h"

namespace nivolet {

namespace {

constexpr int kConfigurationFailedCode = 101;
constexpr int kFatalStopCode = 1;
constexpr std::string_view kAutomationSwitch = "--automation";

// Prints to stderr and exits with code 1 without unwinding, so no local of run is destroyed.
[[noreturn]] void fatal_stop(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    std::exit(kFatalStopCode);
}

// Only an exact match counts, searched from argv[1] on past the program name, so "--automation=1"
// is not the switch.
bool has_switch(int argc, char** argv, std::string_view name) {
    for (int i = 1; i < argc; ++i) {
        if (argv[i] == name) return true;
    }
    return false;
}

// The whole of the process: assembles the shell with its services, the command handler and the set-up
// step, has the configuration built on a thread of its own, and hands the main thread to the event loop.
[[noreturn]] void run(int argc, char** argv) {
    platform::linux_binding::LinuxClock clock;
    platform::linux_binding::LinuxFiles files;
    platform::linux_binding::LinuxWritableFiles writable_files;
    platform::linux_binding::LinuxKnownFolders folders;
    platform::linux_binding::LinuxMessages messages;
    platform::linux_binding::LinuxSystemInfo system_info;
    platform::linux_binding::LinuxFileManager file_manager;
    platform::linux_binding::LinuxRegistry registry;
    platform::linux_binding::LinuxProcesses processes;
    platform::linux_binding::OpensslCrypto crypto;
    const data::DataFolderPlatform data_folder{folders, files};
    // Installed before anything below can call write_log.
    logger::install_log_platform({clock, files, folders});

    online::OnlineServices online_services(
        online::OnlinePlatform{std::make_shared<platform::RedirectingHttpClient>(
                                   std::make_shared<platform::linux_binding::CurlHttpTransport>()),
                               crypto, files, writable_files, folders, processes, system_info, messages,
                               online::built_in_service_settings(), online::Deadlines{}});

    shell::gtk::ShellSetup setup;
    setup.opener.intercept_link_clicks = true;
    setup.autostart.arguments = {};
    setup.window_state = app::startup_window_state_settings();
    setup.data_dir = data::app_data_dir(data_folder);
    // The shell's own messages go through the same writer thread as every other log line.
    setup.log = [](std::string_view level, std::string_view message) { logger::write_log(level, message); };
    setup.automation = has_switch(argc, argv, kAutomationSwitch);

    // The desktop outlives the dispatcher, whose window commands use it.
    std::unique_ptr<platform::linux_binding::LinuxDesktop> desktop;
    // The dispatcher needs the application, which exists only once built; no page can call before that.
    std::unique_ptr<app::Dispatcher> dispatcher;
    // The dispatcher pointer is captured by reference, so the assignment made further down is
    // seen. Until then every request answers false.
    setup.invoke_handler = [&dispatcher](shell::InvokeRequest request) {
        return dispatcher && dispatcher->handle_invoke(std::move(request));
    };
    // The default icon starts absent and is filled in once the configuration has been built.
    app::AppServices services{clock, &online_services, std::nullopt};
    setup.setup = [&services](shell::Shell& app) { return app::setup_app(app, services); };

    std::optional<config::AppContext> context;
    // The context is captured by reference and is read only once the outcome is known.
    const auto outcome = app::run_on_thread_with_stack(app::kConfigurationStackBytes, [&context] {
        context = config::build_app_context(config::AssetProvider(config::embedded_assets()));
    });
    if (outcome == app::ThreadOutcome::not_started) fatal_stop("unable to create thread with 8MiB stack");
    // A thread that ran but left the context empty also counts as a failed configuration, and it
    // exits with the configuration code rather than the fatal one.
    if (outcome == app::ThreadOutcome::failed || !context) {
        std::fprintf(stderr, "creating the generated application configuration failed\n");
        std::exit(kConfigurationFailedCode);
    }
    // Copied out before the context is moved into the shell below.
    services.default_icon = context->default_icon;

    // build takes the context and the setup by move, so neither may be used afterwards.
    auto built = shell::gtk::GtkShell::build(std::move(*context), std::move(setup), files);
    if (!built) fatal_stop(built.error());
    std::unique_ptr<shell::gtk::GtkShell> application = std::move(*built);

    shell::BlockingPool pool;
    // The invoke handler starts forwarding requests to the dispatcher from this point on.
    dispatcher = std::make_unique<app::Dispatcher>(*application, pool);
    app::provide_app_commands(*dispatcher);
    app::provide_app_platform_commands(
        *dispatcher, {folders, files, messages, system_info, registry, processes, file_manager});
    online::provide_online_commands(*dispatcher, online_services);
    // Without an X11 desktop the application still runs, and only the window commands are left
    // unregistered.
    if (auto opened = platform::linux_binding::LinuxDesktop::open()) {
        desktop = std::move(*opened);
        platform::linux_binding::gtk::install_gtk_desktop_hooks(
            desktop->hooks(), {shell::gtk::maximized_by_toggle, shell::gtk::end_toggle_maximize});
        windows::provide_window_commands(
            *dispatcher,
            {desktop->windows(), desktop->dwm(), desktop->monitors(), desktop->appbar(), desktop->menus(),
             desktop->icons(), desktop->subclass(), desktop->processes(), messages, clock});
    } else {
        std::fprintf(stderr, "no X11 desktop (%s): the window commands are not available\n",
                     opened.error().c_str());
    }

    // Blocks the main thread in the event loop and passes each run event, with the shared
    // services, to handle_run_event.
    const int code = application->run([&services](shell::Shell& app, const shell::RunEvent& event) {
        app::handle_run_event(app, event, services);
    });
    // The shell and the dispatcher stay: blocking work still running may answer into them as the process
    // ends.
    std::exit(code);
}

}  // namespace

}  // namespace nivolet

// run is noreturn, so control never comes back to main.
int main(int argc, char** argv) { nivolet::run(argc, argv); }
