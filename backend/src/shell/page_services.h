#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "config/capability.h"
#include "shell/invoke.h"
#include "shell/shell.h"

// The shell's own services as the pages call them ("plugin:" + service + "|" + command), checked against
// the capability before anything runs.
namespace nivolet::shell {

// Which events each page listens to; the binding delivers events and close requests by it.
class PageListeners {
public:
    virtual ~PageListeners() = default;
    virtual void listen(const std::string& label, const std::string& event, std::int64_t id) = 0;
    virtual void unlisten(const std::string& label, const std::string& event, std::int64_t id) = 0;
};

// Start-with-login registration of the program's own executable.
class Autostart {
public:
    virtual ~Autostart() = default;
    virtual ShellResult<bool> is_enabled() = 0;
    virtual ShellResult<void> enable() = 0;
    virtual ShellResult<void> disable() = 0;
};

inline constexpr std::string_view kServicePrefix = "plugin:";

inline bool is_service_command(std::string_view command) { return command.starts_with(kServicePrefix); }

// The refusal a page sees for a service call that the capability does not allow.
std::string refused_service_text(std::string_view command, std::string_view label);
// The rejection of a name that nothing serves.
std::string command_not_found_text(std::string_view command);

// Reads the members of create_webview_window's `options` (absent ones keep the shell's defaults).
std::expected<WindowOptions, std::string> read_window_options(const nlohmann::json& options);

class ServiceArgs;

class ServiceRouter {
public:
    ServiceRouter(const config::Capability& capability, Shell& shell, Autostart& autostart,
                  PageListeners& listeners);

    // Answers one service call from the page of the window `caller`; reading one of the `unreadable`
    // members fails with its description.
    Reply handle(const std::string& command, const nlohmann::json& args, const std::string& caller,
                 const UnreadableMembers& unreadable = {});

private:
    using Handler = std::function<Reply(const ServiceArgs& args, const std::string& caller)>;

    const config::Capability& capability_;
    Shell& shell_;
    Autostart& autostart_;
    PageListeners& listeners_;
    std::map<std::string, Handler, std::less<>> handlers_;
};

}  // namespace nivolet::shell
