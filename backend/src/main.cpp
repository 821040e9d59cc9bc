#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "config/app_context.h"
#include "config/embedded_assets.h"
#include "config/identity.h"
#include "lib/app/app_commands.h"
#include "lib/app/config_thread.h"
#include "lib/app/dispatcher.h"
#include "lib/app/startup.h"
#include "platform/clock.h"
#include "shell/blocking_pool.h"
#include "shell/gtk/gtk_shell.h"
#include "shell/linux/posix_files.h"

namespace nivolet {

namespace {

constexpr int kConfigurationFailedCode = 101;
constexpr int kFatalStopCode = 1;
constexpr std::string_view kAutomationSwitch = "--automation";

// The monotonic clock and the wall clock as the process reads them.
class ProcessClock final : public platform::ClockApi {
public:
    std::chrono::system_clock::time_point now() override { return std::chrono::system_clock::now(); }
    platform::LocalDateTime to_local(std::chrono::system_clock::time_point instant) override {
        const auto seconds = std::chrono::system_clock::to_time_t(instant);
        std::tm local{};
        localtime_r(&seconds, &local);
        const auto millis =
            std::chrono::duration_cast<std::chrono::milliseconds>(instant.time_since_epoch()).count() % 1000;
        return {local.tm_year + 1900,
                local.tm_mon + 1,
                local.tm_mday,
                local.tm_hour,
                local.tm_min,
                local.tm_sec,
                static_cast<std::int32_t>(millis)};
    }
    std::chrono::steady_clock::time_point monotonic_now() override {
        return std::chrono::steady_clock::now();
    }
    void sleep_for(std::chrono::nanoseconds duration) override { std::this_thread::sleep_for(duration); }
};

// The per-user data folder: the roaming settings folder joined with the bundle identifier.
std::filesystem::path data_folder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    const std::filesystem::path base = config && *config == '/'
                                           ? std::filesystem::path(config)
                                           : std::filesystem::path(home ? home : "/") / ".config";
    return base / config::kBundleIdentifier;
}

[[noreturn]] void fatal_stop(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    std::exit(kFatalStopCode);
}

bool has_switch(int argc, char** argv, std::string_view name) {
    for (int i = 1; i < argc; ++i) {
        if (argv[i] == name) return true;
    }
    return false;
}

// The whole of the process: assembles the shell with its services, the command handler and the set-up
// step, has the configuration built on a thread of its own, and hands the main thread to the event loop.
[[noreturn]] void run(int argc, char** argv) {
    ProcessClock clock;
    shell::linux_desktop::PosixFiles files;

    shell::gtk::ShellSetup setup;
    setup.opener.intercept_link_clicks = true;
    setup.autostart.arguments = {};
    setup.window_state.flags = shell::kStateSize | shell::kStatePosition;
    setup.window_state.not_restored = {"settings", "ad_banner", "update"};
    setup.window_state.file_name = std::string(shell::kDefaultStateFileName);
    setup.data_dir = data_folder();
    setup.automation = has_switch(argc, argv, kAutomationSwitch);

    // The dispatcher needs the application, which exists only once built; no page can call before that.
    std::unique_ptr<app::Dispatcher> dispatcher;
    setup.invoke_handler = [&dispatcher](shell::InvokeRequest request) {
        return dispatcher && dispatcher->handle_invoke(std::move(request));
    };
    app::AppServices services{clock, nullptr, std::nullopt};
    setup.setup = [&services](shell::Shell& app) { return app::setup_app(app, services); };

    std::optional<config::AppContext> context;
    const auto outcome = app::run_on_thread_with_stack(app::kConfigurationStackBytes, [&context] {
        context = config::build_app_context(config::AssetProvider(config::embedded_assets()));
    });
    if (outcome == app::ThreadOutcome::not_started) fatal_stop("unable to create thread with 8MiB stack");
    if (outcome == app::ThreadOutcome::failed || !context) {
        std::fprintf(stderr, "creating the generated application configuration failed\n");
        std::exit(kConfigurationFailedCode);
    }
    services.default_icon = context->default_icon;

    auto built = shell::gtk::GtkShell::build(std::move(*context), std::move(setup), files);
    if (!built) fatal_stop(built.error());
    std::unique_ptr<shell::gtk::GtkShell> application = std::move(*built);

    shell::BlockingPool pool;
    dispatcher = std::make_unique<app::Dispatcher>(*application, pool);
    app::provide_app_commands(*dispatcher);

    const int code = application->run([&services](shell::Shell& app, const shell::RunEvent& event) {
        app::handle_run_event(app, event, services);
    });
    dispatcher.reset();
    application.reset();
    std::exit(code);
}

}  // namespace

}  // namespace nivolet

int main(int argc, char** argv) { nivolet::run(argc, argv); }
