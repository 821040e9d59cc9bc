// While a window is attached it follows the bar; when the user moves it away from where the bar put it, its
// tab turns detached and the window is left alone.

export const FOLLOW_DELAY_MS = 24;
export const DETACH_TOLERANCE_PX = 6;

export function isMoved(lastRect, rect) {
    return ["x", "y", "w", "h"].some((field) => Math.abs(rect[field] - lastRect[field]) > DETACH_TOLERANCE_PX);
}

// A follow or rectangle answer counts only for the window that is attached now, under the attachment that
// was in effect when it was asked for: an answer about a window the user has left, or one that predates the
// window's latest attach, can neither move nor detach it.
export function followAnswerAccepted(state, ticket) {
    return state.attached && state.activeHwnd === ticket.target && ticket.attachment === state.attachment;
}

function ticketOf(state) {
    return { target: state.activeHwnd, attachment: state.attachment };
}

export function createFollow({ api, tabState, isDragging, render }) {
    const state = tabState;
    // one follow at a time waits for its timer; requests in between join it
    let followQueued = false;
    // Follows under way, and a count of their starts and ends: a rectangle read while a follow runs can show
    // the window before or after that follow's move, and `lastRect` is about to take that follow's answer.
    let followsRunning = 0;
    let followStartsAndEnds = 0;

    function followRunning(running) {
        followsRunning += running ? 1 : -1;
        followStartsAndEnds += 1;
    }

    function follow() {
        if (isDragging() || !state.attached || state.activeHwnd === null || followQueued) return;
        followQueued = true;
        setTimeout(async () => {
            followQueued = false;
            if (!state.attached || state.activeHwnd === null) return;
            const ticket = ticketOf(state);
            let rect;
            followRunning(true);
            try {
                rect = await api.invoke("follow_below", {
                    target: ticket.target,
                    sizeMode: state.activeSizeMode,
                    align: state.activeAlign,
                });
            } catch {
                return; // the window may have gone; the next poll sorts it out
            } finally {
                followRunning(false);
            }
            if (followAnswerAccepted(state, ticket)) state.lastRect = rect;
        }, FOLLOW_DELAY_MS);
    }

    // While a follow runs, the window is judged at a later poll, against that follow's answer.
    async function detectDetach() {
        if (!state.attached || state.activeHwnd === null || !state.lastRect || followsRunning > 0) return;
        const ticket = ticketOf(state);
        const follows = followStartsAndEnds;
        let rect;
        try {
            rect = await api.invoke("get_window_rect", { hwnd: ticket.target });
        } catch {
            return;
        }
        if (!rect || !state.lastRect || !followAnswerAccepted(state, ticket)) return;
        if (follows !== followStartsAndEnds) return;
        if (!isMoved(state.lastRect, rect)) return;
        state.attached = false;
        render();
    }

    return { follow, detectDetach };
}
