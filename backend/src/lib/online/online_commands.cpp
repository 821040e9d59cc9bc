/*
 * Wires the online services into the command dispatcher. OnlineServices owns the platform and a
 * Telemetry built on it. provide_online_commands registers four handlers that hold references into
 * that object, so it must outlive the dispatcher's use of them. download_install runs the whole
 * update path and then asks the app to exit.
 */
#include "lib/online/online_commands.h"

#include <fmt/format.h>

#include "lib/online/ad_banner.h"
#include "lib/online/installer.h"
#include "lib/online/update_check.h"
#include "logger/log_writer.h"

namespace nivolet::online {

namespace {

constexpr int kExitCodeForInstaller = 0;

}  // namespace

OnlineServices::OnlineServices(OnlinePlatform platform)
    : platform_(std::move(platform)), telemetry_(platform_) {}

void OnlineServices::request_ad_once(shell::Shell& app, const std::string& client_id) {
    online::request_ad_once(platform_, app, client_id);
}

void provide_online_commands(app::Dispatcher& dispatcher, const OnlineServices& online) {
    const OnlinePlatform& platform = online.platform();

    dispatcher.provide("check_update", [&platform](app::CommandCall&) -> shell::Reply {
        return check_update(*platform.http, platform.settings, platform.deadlines.update_check);
    });

    dispatcher.provide("download_install", [&platform](app::CommandCall& call) -> shell::Reply {
        const auto url = call.text("url");
        if (!url) return std::unexpected(url.error());
        const auto sha256 = call.text("sha256");
        if (!sha256) return std::unexpected(sha256.error());

        // Download, verification, launch and exit run in this order on the handler's thread; any
        // failure returns its error text and the program keeps running.
        const auto installer = download_and_verify_update(platform, *url, *sha256);
        if (!installer) return std::unexpected(installer.error());
        logger::write_log("INFO", fmt::format("update: installing {} (msi={})", installer->path.string(),
                                              installer->package));
        const auto started = start_installer(platform, *installer);
        if (!started) return std::unexpected(started.error());
        // Exit is requested only once the installer process has started, with code 0; a null reply
        // marks success.
        call.app().request_exit(kExitCodeForInstaller);
        return nullptr;
    });

    dispatcher.provide("set_telemetry", [&online](app::CommandCall& call) -> shell::Reply {
        const auto enabled = call.boolean("enabled");
        if (!enabled) return std::unexpected(enabled.error());
        online.telemetry().set_telemetry(*enabled);
        return nullptr;
    });

    dispatcher.provide("telemetry_status", [&online](app::CommandCall&) -> shell::Reply {
        return online.telemetry().telemetry_status();
    });
}

}  // namespace nivolet::online
