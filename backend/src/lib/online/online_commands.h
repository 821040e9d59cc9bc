#pragma once

#include <cstdint>
#include <string>

#include "lib/app/dispatcher.h"
#include "lib/app/online_lifecycle.h"
#include "lib/online/online_platform.h"
#include "lib/online/telemetry.h"
#include "shell/shell.h"

namespace nivolet::online {

// The online services as the rest of the program meets them: the four commands, and the operations of
// the set-up step and the exit hook.
class OnlineServices final : public app::OnlineLifecycle {
public:
    explicit OnlineServices(OnlinePlatform platform);
    OnlineServices(const OnlineServices&) = delete;
    OnlineServices& operator=(const OnlineServices&) = delete;

    const OnlinePlatform& platform() const { return platform_; }
    const Telemetry& telemetry() const { return telemetry_; }

    void send_startup_events() override { telemetry_.send_startup_events(); }
    std::string get_or_create_client_id() override { return telemetry_.get_or_create_client_id().id; }
    void request_ad_once(shell::Shell& app, const std::string& client_id) override;
    void send_exit_event(std::uint64_t session_seconds) override {
        telemetry_.send_exit_event(session_seconds);
    }

private:
    OnlinePlatform platform_;
    Telemetry telemetry_;
};

// `check_update`, `download_install`, `set_telemetry` and `telemetry_status`.
void provide_online_commands(app::Dispatcher& dispatcher, const OnlineServices& online);

}  // namespace nivolet::online
