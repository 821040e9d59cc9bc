#pragma once

#include <atomic>
#include <memory>

#include "shell/gtk/gtk_shell.h"
#include "shell/invoke.h"

typedef struct _WebKitScriptMessageReply WebKitScriptMessageReply;
typedef struct _JSCContext JSCContext;

namespace nivolet::shell::gtk {

// One reply to one call; a responder dropped without replying answers with an error, so no page waits
// forever. Replies from other threads are handed to the main thread; once the shell has gone they are
// dropped. The reply is made in the script context the engine gave the call's message: a value of any
// other context (a virtual machine of its own) corrupts the engine's heap as the two take turns.
class BridgeResponder final : public Responder {
public:
    BridgeResponder(std::shared_ptr<ShellAnchor> anchor, WebKitScriptMessageReply* reply,
                    JSCContext* message_context);
    ~BridgeResponder() override;
    BridgeResponder(const BridgeResponder&) = delete;
    BridgeResponder& operator=(const BridgeResponder&) = delete;

    void respond(Reply reply) override;

private:
    std::shared_ptr<ShellAnchor> anchor_;
    WebKitScriptMessageReply* reply_;
    JSCContext* message_context_;
    std::atomic<bool> answered_{false};
};

}  // namespace nivolet::shell::gtk
