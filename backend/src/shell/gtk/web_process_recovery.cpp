/*
 * Handles the end of a window's web process. A window without bridge is logged and then destroyed
 * from an idle callback. For the others, a listener for close requests is folded into
 * hides_for_page, the listeners are cleared, and one reload of all gone pages is scheduled.
 * ReloadPacing picks the delay, and pending_reload_ holds at most one reload source, which the
 * destructor removes.
 */
#include "shell/gtk/web_process_recovery.h"

#include <fmt/format.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <memory>

#include "shell/gtk/gtk_shell.h"
#include "shell/gtk/web_window.h"

namespace nivolet::shell::gtk {

namespace {

std::string_view reason_text(WebProcessEnd end) {
    switch (end) {
        case WebProcessEnd::crashed:
            return "crashed";
        case WebProcessEnd::exceeded_memory_limit:
            return "exceeded its memory limit";
        case WebProcessEnd::ended_by_program:
            return "ended by the program";
    }
    // Reached only for a value outside the enumerators.
    return "ended";
}

// The window goes once the engine has finished telling of its process's end.
void destroy_later(const std::shared_ptr<ShellAnchor>& anchor, std::string label) {
    struct Doomed {
        std::shared_ptr<ShellAnchor> anchor;
        std::string label;
    };
    // The callback goes through the shared anchor and checks its shell pointer, so it does nothing
    // if the shell has gone before the idle runs.
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            const auto* doomed = static_cast<Doomed*>(data);
            if (GtkShell* shell = doomed->anchor->shell) (void)shell->destroy(doomed->label);
            return G_SOURCE_REMOVE;
        },
        new Doomed{anchor, std::move(label)}, [](gpointer data) { delete static_cast<Doomed*>(data); });
}

}  // namespace

std::string web_process_end_line(std::string_view label, WebProcessEnd end, bool page_loads_again) {
    return fmt::format("web process ended window={} reason={}: {}", label, reason_text(end),
                       page_loads_again ? "its page loads again" : "the window closes");
}

std::chrono::milliseconds ReloadPacing::pause_after_end(Clock::time_point now) {
    // The pause doubles while ends keep coming within kSoonAfter of the due reload. Ends at 0 s,
    // 10 s, 12 s and 13 s give pauses of 0, 1000, 2000 and 4000 ms, because last_reload_ is set to
    // the due time (11 s, then 14 s). An end 30 s or more after the due time gives 0 again.
    const bool soon_after = last_reload_ && now - *last_reload_ < kSoonAfter;
    std::chrono::milliseconds pause{0};
    if (soon_after) pause = last_pause_.count() == 0 ? kFirstPause : std::min(last_pause_ * 2, kLongestPause);
    last_pause_ = pause;
    last_reload_ = now + pause;
    return pause;
}

WebProcessRecovery::WebProcessRecovery(GtkShell& shell) : shell_(shell) {}

WebProcessRecovery::~WebProcessRecovery() {
    // Removing a pending source keeps reload from running on a destroyed object.
    if (pending_reload_) g_source_remove(pending_reload_);
}

void WebProcessRecovery::ended(WebWindow& window, WebProcessEnd end) {
    // A window already marked gone is not handled again.
    if (window.page_gone) return;
    window.page_gone = true;
    if (!window.bridge) {
        shell_.log("ERROR", web_process_end_line(window.label, end, false));
        destroy_later(shell_.anchor(), window.label);
        return;
    }
    // The page that listened is gone; what it did on a close request the shell does until it is back.
    const auto close = window.listeners.find(std::string(kCloseRequested));
    // Once set, hides_for_page stays set here even when no close listener remains.
    window.hides_for_page =
        window.hides_for_page || (close != window.listeners.end() && !close->second.empty());
    window.listeners.clear();
    shell_.log("ERROR", web_process_end_line(window.label, end, true));
    schedule_reload();
}

void WebProcessRecovery::schedule_reload() {
    // One pending source serves every window reported gone in the meantime, and only a newly
    // scheduled reload advances the pacing.
    if (pending_reload_) return;
    const auto pause = pacing_.pause_after_end(ReloadPacing::Clock::now());
    pending_reload_ = pause.count() == 0 ? g_idle_add(&WebProcessRecovery::reload, this)
                                         : g_timeout_add(static_cast<guint>(pause.count()),
                                                         &WebProcessRecovery::reload, this);
}

gboolean WebProcessRecovery::reload(gpointer self) {
    auto* recovery = static_cast<WebProcessRecovery*>(self);
    // Cleared before loading, so that an end reported during the reload can schedule another.
    recovery->pending_reload_ = 0;
    recovery->shell_.load_gone_pages();
    return G_SOURCE_REMOVE;
}

}  // namespace nivolet::shell::gtk
