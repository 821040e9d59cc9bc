#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "shell/gtk/gtk_shell.h"
#include "shell/invoke.h"

namespace nivolet::shell::gtk {

// One reply to one call; a responder dropped without replying answers with an error, so no page waits
// forever. The reply goes to the calling window's page as the envelope's text, with the call's id, through
// a call the engine makes into the page on the main thread. It keeps nothing of the script context the
// message came in: the engine drops that context when it has not been used for a while and makes another,
// and a value made in the old one while the new one serves corrupts the engine's heap, so a reply that
// comes late (a download, an update check) must not depend on it. Once the shell has gone, replies are
// dropped.
class BridgeResponder final : public Responder {
public:
    // `call_id` is the id the page sent with the call, as JSON text.
    BridgeResponder(std::shared_ptr<ShellAnchor> anchor, std::string window_label, std::string call_id);
    ~BridgeResponder() override;
    BridgeResponder(const BridgeResponder&) = delete;
    BridgeResponder& operator=(const BridgeResponder&) = delete;

    void respond(Reply reply) override;

private:
    std::shared_ptr<ShellAnchor> anchor_;
    std::string window_label_;
    std::string call_id_;
    std::atomic<bool> answered_{false};
};

}  // namespace nivolet::shell::gtk
