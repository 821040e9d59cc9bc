#pragma once

#include <webkit2/webkit2.h>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "shell/shell.h"

namespace nivolet::shell::gtk {

class GtkShell;

// The event of a close request: a page that listens to it takes its window's close requests itself.
inline constexpr std::string_view kCloseRequested = "window:close-requested";

// One window of the shell: its GTK window and web view, and what the shell keeps about it.
struct WebWindow {
    GtkShell* shell = nullptr;
    std::string label;
    bool bridge = false;
    GtkWidget* window = nullptr;
    WebKitWebView* view = nullptr;
    WebKitUserContentManager* content = nullptr;  // bridge windows; owned by the view
    WebKitWebContext* own_context = nullptr;      // windows without bridge: their own, not persistent
    NavigationHook navigation;
    std::string address;                 // the page it was made with
    std::string waiting_address;         // a hidden window's page, until the leading page has loaded
    bool page_gone = false;              // its web process has ended and its page has not begun again
    bool shown_once = false;             // it has been on the screen
    // Its page took close requests itself (and hid the window). Until that page listens again after its
    // web process ended, the shell hides the window in its place.
    bool hides_for_page = false;
    std::map<std::string, std::set<std::int64_t>> listeners;
    std::optional<PhysicalPosition> last_position;
    std::optional<PhysicalSize> last_size;
    PhysicalPosition unmaximized_position;
};

// True for addresses of our own scheme; pages also get about:blank and about:srcdoc frames.
bool is_own_scheme(std::string_view uri);
bool is_own_page(std::string_view uri);

// Cancels every download the engine starts in this context: no window of the program downloads.
void refuse_downloads(WebKitWebContext* context);

// Connects the window's and its view's signals to the shell; disconnected by disconnect_signals.
void connect_signals(WebWindow& window);
void disconnect_signals(WebWindow& window);

}  // namespace nivolet::shell::gtk
