#include "shell/gtk/web_window.h"

#include "shell/gtk/gtk_shell.h"
#include "shell/gtk/page_scripts.h"
#include "shell/gtk/web_process_recovery.h"

namespace nivolet::shell::gtk {

namespace {

constexpr std::string_view kAboutBlank = "about:blank";
constexpr std::string_view kAboutSrcdoc = "about:srcdoc";
constexpr std::string_view kAttachment = "attachment";

WebWindow& of(gpointer data) { return *static_cast<WebWindow*>(data); }

gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
    of(data).shell->handle_close_request(of(data));
    return TRUE;
}

void on_destroy(GtkWidget*, gpointer data) { of(data).shell->handle_destroyed(of(data)); }

void on_map(GtkWidget*, gpointer data) { of(data).shown_once = true; }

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

// A window without bridge shows an outside page, and its hook decides every navigation the page's view is
// about to make, before any request leaves for it: the engine's navigation decision comes for the load
// itself and again for each of its redirects. The engine does not tell a frame's navigation from the page's
// at that point, so the page's frames are decided alike.
bool hooked(const WebWindow& window) { return !window.bridge && window.navigation; }

// The hook may destroy its own window, and with it the hook and this record: it runs from copies, with the
// view kept alive meanwhile.
bool ask_hook(WebWindow& window, const std::string& uri) {
    const NavigationHook hook = window.navigation;
    WebKitWebView* view = window.view;
    g_object_ref(view);
    const bool allowed = hook(uri);
    g_object_unref(view);
    return allowed;
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    auto& window = of(data);
    if (event == WEBKIT_LOAD_STARTED) {
        window.shell->handle_page_load_started(window);
    } else if (event == WEBKIT_LOAD_FINISHED) {
        window.shell->handle_page_loaded(window);
    }
}

// The disposition's type (the text before its parameters) read as WebKit reads it, without regard to case.
bool marks_attachment(std::string_view disposition) {
    std::string_view type = disposition.substr(0, disposition.find(';'));
    while (!type.empty() && g_ascii_isspace(type.front())) type.remove_prefix(1);
    while (!type.empty() && g_ascii_isspace(type.back())) type.remove_suffix(1);
    return type.size() == kAttachment.size() &&
           g_ascii_strncasecmp(type.data(), kAttachment.data(), type.size()) == 0;
}

// What the view can show: a type the engine displays, not marked as an attachment. Anything else would
// become a download, and no window of the program downloads.
bool shows_in_view(WebKitResponsePolicyDecision* decision) {
    if (!webkit_response_policy_decision_is_mime_type_supported(decision)) return false;
    SoupMessageHeaders* headers =
        webkit_uri_response_get_http_headers(webkit_response_policy_decision_get_response(decision));
    const char* disposition =
        headers ? soup_message_headers_get_one(headers, "Content-Disposition") : nullptr;
    return !disposition || !marks_attachment(disposition);
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer) {
    webkit_download_cancel(download);
}

WebProcessEnd end_of(WebKitWebProcessTerminationReason reason) {
    switch (reason) {
        case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
            return WebProcessEnd::exceeded_memory_limit;
        case WEBKIT_WEB_PROCESS_TERMINATED_BY_API:
            return WebProcessEnd::ended_by_program;
        case WEBKIT_WEB_PROCESS_CRASHED:
            break;
    }
    return WebProcessEnd::crashed;
}

gboolean on_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data) {
    of(data).shell->handle_web_process_ended(of(data), end_of(reason));
    return FALSE;
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
        if (shows_in_view(WEBKIT_RESPONSE_POLICY_DECISION(decision))) return FALSE;
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    auto& window = of(data);
    auto* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* raw = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const std::string uri = raw ? raw : "";
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        // No window opens another; a window without bridge still gets to see where it was sent.
        if (hooked(window)) (void)ask_hook(window, uri);
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    // Our pages and their frames stay with our own scheme.
    const bool allowed = window.bridge ? is_own_page(uri) : !hooked(window) || ask_hook(window, uri);
    if (allowed) {
        webkit_policy_decision_use(decision);
    } else {
        webkit_policy_decision_ignore(decision);
    }
    return TRUE;
}

// A call arrives as its JSON text and is read here at once; nothing of the script value is kept. Anything
// else posted on the channel is no call of the page API.
void on_script_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    if (!jsc_value_is_string(value)) return;
    gchar* text = jsc_value_to_string(value);
    const std::string message = text ? text : "";
    g_free(text);
    of(data).shell->handle_message(of(data), message);
}

}  // namespace

bool is_own_page(std::string_view uri) {
    return uri.starts_with(std::string(kAssetScheme) + ":") || uri == kAboutBlank || uri == kAboutSrcdoc;
}

bool is_own_scheme(std::string_view uri) { return uri.starts_with(std::string(kAssetScheme) + ":"); }

void refuse_downloads(WebKitWebContext* context) {
    g_signal_connect(context, "download-started", G_CALLBACK(on_download_started), nullptr);
}

void connect_signals(WebWindow& w) {
    g_signal_connect(w.window, "delete-event", G_CALLBACK(on_delete), &w);
    g_signal_connect(w.window, "destroy", G_CALLBACK(on_destroy), &w);
    g_signal_connect(w.window, "map", G_CALLBACK(on_map), &w);
    g_signal_connect(w.window, "configure-event", G_CALLBACK(on_configure), &w);
    g_signal_connect(w.window, "focus-in-event", G_CALLBACK(on_focus_in), &w);
    g_signal_connect(w.window, "focus-out-event", G_CALLBACK(on_focus_out), &w);
    g_signal_connect(w.view, "close", G_CALLBACK(on_view_close), &w);
    g_signal_connect(w.view, "create", G_CALLBACK(on_create), &w);
    g_signal_connect(w.view, "decide-policy", G_CALLBACK(on_decide_policy), &w);
    g_signal_connect(w.view, "load-changed", G_CALLBACK(on_load_changed), &w);
    g_signal_connect(w.view, "web-process-terminated", G_CALLBACK(on_process_terminated), &w);
    if (w.content) {
        g_signal_connect(w.content, "script-message-received::nivolet", G_CALLBACK(on_script_message), &w);
    }
}

void disconnect_signals(WebWindow& w) {
    g_signal_handlers_disconnect_by_data(w.window, &w);
    g_signal_handlers_disconnect_by_data(w.view, &w);
    if (w.content) g_signal_handlers_disconnect_by_data(w.content, &w);
}

}  // namespace nivolet::shell::gtk
