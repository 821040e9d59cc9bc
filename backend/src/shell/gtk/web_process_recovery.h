#pragma once

#include <glib.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace nivolet::shell::gtk {

class GtkShell;
struct WebWindow;

// Why a web process ended, as the engine tells it.
enum class WebProcessEnd { crashed, exceeded_memory_limit, ended_by_program };

// The log line of a window whose web process ended, and what the shell does about it.
std::string web_process_end_line(std::string_view label, WebProcessEnd end, bool page_loads_again);

// How soon our pages load again after their web process ended: at once, unless it ended again soon after
// the last time they did; then after a pause that doubles each time up to a bound, so that a page that
// brings its process down as it starts does not keep the program busy.
class ReloadPacing {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kFirstPause{1000};
    static constexpr std::chrono::milliseconds kLongestPause{60000};
    // An end this soon after the pages last loaded again counts as one more of a run of ends.
    static constexpr std::chrono::milliseconds kSoonAfter{30000};

    // The pause before the pages load again after an end at `now`.
    std::chrono::milliseconds pause_after_end(Clock::time_point now);

private:
    std::optional<Clock::time_point> last_reload_;
    std::chrono::milliseconds last_pause_{0};
};

// What the shell does when a web process behind its windows ends (killed, out of memory, an engine
// fault). All our pages share one web process, so they all go together: each end is logged, the pages
// load again as at a start, and meanwhile a close request is handled as the page would have handled it.
// A window without bridge (the banner) has a web process of its own, and its end closes that window.
class WebProcessRecovery {
public:
    explicit WebProcessRecovery(GtkShell& shell);
    ~WebProcessRecovery();
    WebProcessRecovery(const WebProcessRecovery&) = delete;
    WebProcessRecovery& operator=(const WebProcessRecovery&) = delete;

    void ended(WebWindow& window, WebProcessEnd end);

private:
    void schedule_reload();
    static gboolean reload(gpointer self);

    GtkShell& shell_;
    ReloadPacing pacing_;
    guint pending_reload_ = 0;
};

}  // namespace nivolet::shell::gtk
