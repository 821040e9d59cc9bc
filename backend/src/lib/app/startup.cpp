/*
 * Runs the set-up step and the exit hook that frame a session. Set-up stores the start instant in
 * the application's managed state, and at an exit request the hook turns it into whole seconds for
 * the online exit event.
 */
#include "lib/app/startup.h"

#include "config/identity.h"
#include "lib/app/tray.h"
#include "logger/log_retention.h"
#include "logger/log_writer.h"

namespace nivolet::app {

shell::ShellResult<void> setup_app(shell::Shell& app, const AppServices& services) {
    // Stored before anything else; without it in managed state the exit hook sends no exit event.
    app.state().manage(SessionStart{services.clock.monotonic_now()});
    logger::purge_old_logs(logger::kLogRetentionDays);
    logger::write_log("INFO", start_banner());

    if (services.online) {
        services.online->send_startup_events();
        const auto client_id = services.online->get_or_create_client_id();
        services.online->request_ad_once(app, client_id);
    }

    return build_tray(app, services.default_icon);
}

std::string start_banner() {
    return "=== " + std::string(config::kProductName) + " v" + std::string(config::kVersion) + " started ===";
}

void handle_run_event(shell::Shell& app, const shell::RunEvent& event, const AppServices& services) {
    if (event.kind != shell::RunEvent::Kind::exit_requested) return;
    const auto start = app.state().try_get<SessionStart>();
    if (!start) return;
    const auto seconds = session_seconds(start->instant, services.clock.monotonic_now());
    if (services.online) services.online->send_exit_event(seconds);
}

std::uint64_t session_seconds(std::chrono::steady_clock::time_point start,
                              std::chrono::steady_clock::time_point now) {
    // A clock reading at or before the start counts as zero instead of wrapping the unsigned
    // result; otherwise 90.7 seconds gives 90.
    if (now <= start) return 0;
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(now - start).count());
}

}  // namespace nivolet::app
