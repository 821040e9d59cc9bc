/*
 * Delivers window messages. post_message logs a message and then dispatches it at once, while
 * send_message dispatches without logging. dispatch runs the window's subclasses newest first and
 * then its own procedure, which logs what reaches it and closes or minimises the window for some
 * messages.
 */
#include <algorithm>

#include "platform/sim/sim_desktop.h"
#include "platform/win32_constants.h"

// Posted and sent messages, each window's own procedure and the subclasses in front of it.
namespace nivolet::platform::sim {
namespace {

// Clears the low four bits of a WM_SYSCOMMAND wparam, so they are ignored when matching the
// command.
constexpr std::uint64_t kSysCommandMask = 0xFFF0;

}  // namespace

std::vector<WindowMessage> SimDesktop::posted_messages() const {
    const std::lock_guard lock(mutex_);
    return posted_;
}

std::size_t SimDesktop::subclass_count(Hwnd hwnd) const {
    const std::lock_guard lock(mutex_);
    const auto* window = find(hwnd);
    return window == nullptr ? 0 : window->subclasses.size();
}

std::vector<std::uint32_t> SimDesktop::own_procedure_messages(Hwnd hwnd) const {
    const std::lock_guard lock(mutex_);
    const auto* window = find(hwnd);
    return window == nullptr ? std::vector<std::uint32_t>{} : window->own_procedure_messages;
}

std::optional<std::int64_t> SimDesktop::send_message(Hwnd hwnd, std::uint32_t message, std::uint64_t wparam,
                                                     std::int64_t lparam) {
    // Gives nullopt only for a window missing here; if it goes before dispatch, the result is 0.
    if (!is_window(hwnd)) return std::nullopt;
    return dispatch(hwnd, message, wparam, lparam);
}

OsResult<void> SimDesktop::post_message(Hwnd hwnd, std::uint32_t message, std::uint64_t wparam,
                                        std::int64_t lparam) {
    // Posted to no window, the message is queued for the posting thread itself, as PostMessageW does.
    const bool thread_message = hwnd == 0;
    {
        const std::lock_guard lock(mutex_);
        if (!thread_message && find(hwnd) == nullptr)
            return std::unexpected(OsError{kErrorInvalidWindowHandle});
        // Checked after the handle, so a missing window never uses up a scripted success.
        if (auto error = fault("post_message", hwnd)) return std::unexpected(*error);
        posted_.push_back({hwnd, message, wparam, lparam});
    }
    // The window's thread takes the message at once; a thread message reaches no window procedure.
    if (!thread_message) dispatch(hwnd, message, wparam, lparam);
    return {};
}

bool SimDesktop::set_window_subclass(Hwnd hwnd, SubclassProc proc, std::uint64_t subclass_id,
                                     std::uint64_t ref_data) {
    const std::lock_guard lock(mutex_);
    auto* window = find(hwnd);
    if (window == nullptr || proc == nullptr) return false;
    // Reinstalling the same proc and id keeps its place and only updates ref_data; a new pair goes
    // to the end, which runs first.
    for (auto& subclass : window->subclasses) {
        if (subclass.proc == proc && subclass.id == subclass_id) {
            subclass.ref_data = ref_data;
            return true;
        }
    }
    window->subclasses.push_back({proc, subclass_id, ref_data});
    return true;
}

std::int64_t SimDesktop::dispatch(Hwnd hwnd, std::uint32_t message, std::uint64_t wparam,
                                  std::int64_t lparam) {
    std::vector<Subclass> chain;
    {
        const std::lock_guard lock(mutex_);
        const auto* window = find(hwnd);
        if (window == nullptr) return 0;
        // Runs on a copy, so subclass changes made during the message take effect from the next
        // one.
        chain = window->subclasses;
    }
    return call_chain(chain, chain.size(), WindowMessage{hwnd, message, wparam, lparam});
}

std::int64_t SimDesktop::call_chain(const std::vector<Subclass>& chain, std::size_t index,
                                    const WindowMessage& message) {
    if (index == 0) return own_procedure(message.hwnd, message.message, message.wparam);
    const Subclass& subclass = chain[index - 1];
    // With A installed before B, B runs, its next runs A, and A's next reaches the own procedure;
    // a proc that never calls next keeps the message out of it and its log.
    const std::function<std::int64_t()> next = [&] { return call_chain(chain, index - 1, message); };
    return subclass.proc(message, subclass.id, subclass.ref_data, next);
}

std::int64_t SimDesktop::own_procedure(Hwnd hwnd, std::uint32_t message, std::uint64_t wparam) {
    const std::lock_guard lock(mutex_);
    auto* window = find(hwnd);
    if (window == nullptr) return 0;
    window->own_procedure_messages.push_back(message);
    switch (message) {
        case kWmClose:
            // Logged before forget, so the window's own_procedure_messages are empty afterwards.
            if (window->spec.on_close == CloseBehaviour::closes) forget(hwnd);
            return 0;
        case kWmSysCommand:
            if ((wparam & kSysCommandMask) == kScMinimize) window->spec.minimized = true;
            return 0;
        case kWmMouseActivate:
            return kMaActivate;
        case kWmQueryEndSession:
            return window->spec.query_end_session_answer;
        default:
            return 0;
    }
}

}  // namespace nivolet::platform::sim
