/*
 * Sends a command's single reply to the calling page, queueing it onto the GTK main thread when
 * needed; the destructor answers with an error if no reply was ever sent.
 */
#include "shell/gtk/bridge_responder.h"

#include "shell/bridge_message.h"

namespace nivolet::shell::gtk {

BridgeResponder::BridgeResponder(std::shared_ptr<ShellAnchor> anchor, std::string window_label,
                                 std::string call_id)
    : anchor_(std::move(anchor)), window_label_(std::move(window_label)), call_id_(std::move(call_id)) {}

BridgeResponder::~BridgeResponder() {
    if (!answered_.load()) respond(std::unexpected("the command ended without a reply"));
}

void BridgeResponder::respond(Reply reply) {
    // The exchange lets only the first reply through; any later call, including the one from the
    // destructor, returns here.
    if (answered_.exchange(true)) return;
    auto finish = [anchor = anchor_, label = window_label_, id = call_id_, text = reply_envelope(reply)] {
        if (GtkShell* shell = anchor->shell) shell->deliver_reply(label, id, text);
    };
    // The lock keeps the shell's destructor from clearing the pointer between this check and the
    // queueing of the reply.
    std::unique_lock lock(anchor_->mutex);
    GtkShell* shell = anchor_->shell;
    if (!shell) return;
    if (shell->on_main_thread()) {
        lock.unlock();
        finish();
    } else {
        (void)shell->run_on_main_thread(std::move(finish));
    }
}

}  // namespace nivolet::shell::gtk
