#pragma once

#include <cstdint>
#include <string>

#include "shell/shell.h"

namespace nivolet::app {

// The online services' share of start-up and exit. The composition root supplies it once those services
// are built; until then it passes none and these steps are left out.
class OnlineLifecycle {
public:
    virtual ~OnlineLifecycle() = default;

    // Start-up telemetry; its network work runs on threads of its own.
    virtual void send_startup_events() = 0;
    // The installation's client id, read or created now.
    virtual std::string get_or_create_client_id() = 0;
    // The one-time advertising request.
    virtual void request_ad_once(shell::Shell& app, const std::string& client_id) = 0;
    // The exit event; returns once its request has ended or timed out.
    virtual void send_exit_event(std::uint64_t session_seconds) = 0;
};

}  // namespace nivolet::app
