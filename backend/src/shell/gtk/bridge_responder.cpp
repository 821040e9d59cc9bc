#include "shell/gtk/bridge_responder.h"

#include <webkit2/webkit2.h>

#include "shell/bridge_message.h"

namespace nivolet::shell::gtk {

BridgeResponder::BridgeResponder(std::shared_ptr<ShellAnchor> anchor, WebKitScriptMessageReply* reply,
                                 JSCContext* message_context)
    : anchor_(std::move(anchor)),
      reply_(webkit_script_message_reply_ref(reply)),
      message_context_(JSC_CONTEXT(g_object_ref(message_context))) {}

BridgeResponder::~BridgeResponder() {
    if (!answered_.load()) respond(std::unexpected("the command ended without a reply"));
}

void BridgeResponder::respond(Reply reply) {
    if (answered_.exchange(true)) return;
    auto finish = [anchor = anchor_, handle = reply_, context = message_context_,
                   text = reply_envelope(reply)] {
        GtkShell* shell = anchor->shell;
        if (!shell) return;
        // The envelope travels as its JSON text and is parsed in the page: a value rebuilt here would reach
        // the page with its object members in another order.
        JSCValue* value = jsc_value_new_string(context, text.c_str());
        webkit_script_message_reply_return_value(handle, value);
        if (value) g_object_unref(value);
        g_object_unref(context);
        webkit_script_message_reply_unref(handle);
    };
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
