#include "shell/gtk/web_window.h"

#include <fmt/format.h>

#include <cstdio>

#include "shell/gtk/gtk_shell.h"
#include "shell/gtk/page_scripts.h"

namespace nivolet::shell::gtk {

namespace {

constexpr std::string_view kAboutBlank = "about:blank";
constexpr std::string_view kAboutSrcdoc = "about:srcdoc";

void report(const std::string& message) { std::fprintf(stderr, "%s\n", message.c_str()); }

WebWindow& of(gpointer data) { return *static_cast<WebWindow*>(data); }

gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
    of(data).shell->handle_close_request(of(data));
    return TRUE;
}

void on_destroy(GtkWidget*, gpointer data) { of(data).shell->handle_destroyed(of(data)); }

gboolean on_configure(GtkWidget*, GdkEventConfigure*, gpointer data) {
    of(data).shell->handle_geometry(of(data));
    return FALSE;
}

gboolean on_focus_in(GtkWidget*, GdkEventFocus*, gpointer data) {
    of(data).shell->handle_focus(of(data), true);
    return FALSE;
}

gboolean on_focus_out(GtkWidget*, GdkEventFocus*, gpointer data) {
    of(data).shell->handle_focus(of(data), false);
    return FALSE;
}

void on_view_close(WebKitWebView*, gpointer data) { gtk_widget_destroy(of(data).window); }

GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    if (event == WEBKIT_LOAD_STARTED) of(data).shell->handle_page_load_started(of(data));
}

gboolean on_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data) {
    report(fmt::format("the web process of window {} ended ({})", of(data).label, static_cast<int>(reason)));
    return FALSE;
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    auto& window = of(data);
    auto* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* raw = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const std::string uri = raw ? raw : "";
    // The hook may destroy its own window (and with it the hook), so it runs from a copy.
    const NavigationHook hook = window.bridge ? NavigationHook{} : window.navigation;
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        // No window opens another; a window without bridge still gets to see where it was sent.
        if (hook) (void)hook(uri);
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    const bool allowed = window.bridge ? is_own_page(uri) : (!hook || hook(uri));
    if (allowed) {
        webkit_policy_decision_use(decision);
    } else {
        webkit_policy_decision_ignore(decision);
    }
    return TRUE;
}

gboolean on_script_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                           gpointer data) {
    gchar* text = jsc_value_to_json(value, 0);
    const std::string message = text ? text : "null";
    g_free(text);
    of(data).shell->handle_message(of(data), message, reply);
    return TRUE;
}

}  // namespace

bool is_own_page(std::string_view uri) {
    return uri.starts_with(std::string(kAssetScheme) + ":") || uri == kAboutBlank || uri == kAboutSrcdoc;
}

bool is_own_scheme(std::string_view uri) { return uri.starts_with(std::string(kAssetScheme) + ":"); }

void connect_signals(WebWindow& w) {
    g_signal_connect(w.window, "delete-event", G_CALLBACK(on_delete), &w);
    g_signal_connect(w.window, "destroy", G_CALLBACK(on_destroy), &w);
    g_signal_connect(w.window, "configure-event", G_CALLBACK(on_configure), &w);
    g_signal_connect(w.window, "focus-in-event", G_CALLBACK(on_focus_in), &w);
    g_signal_connect(w.window, "focus-out-event", G_CALLBACK(on_focus_out), &w);
    g_signal_connect(w.view, "close", G_CALLBACK(on_view_close), &w);
    g_signal_connect(w.view, "create", G_CALLBACK(on_create), &w);
    g_signal_connect(w.view, "decide-policy", G_CALLBACK(on_decide_policy), &w);
    g_signal_connect(w.view, "load-changed", G_CALLBACK(on_load_changed), &w);
    g_signal_connect(w.view, "web-process-terminated", G_CALLBACK(on_process_terminated), &w);
    if (w.content) {
        g_signal_connect(w.content, "script-message-with-reply-received::nivolet",
                         G_CALLBACK(on_script_message), &w);
    }
}

void disconnect_signals(WebWindow& w) {
    g_signal_handlers_disconnect_by_data(w.window, &w);
    g_signal_handlers_disconnect_by_data(w.view, &w);
    if (w.content) g_signal_handlers_disconnect_by_data(w.content, &w);
}

}  // namespace nivolet::shell::gtk
