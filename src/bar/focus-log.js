// The bar window's focus changes, logged without flooding the log when the focus flips many times a second.

export const FOCUS_LOG_GAP_MS = 400;

// The focus log keeps to one line per 400 ms and counts what it skipped in between.
export function focusLogStep(throttle, gained, now) {
    if (now - throttle.lastFocusLog < FOCUS_LOG_GAP_MS) {
        return { line: null, lastFocusLog: throttle.lastFocusLog, focusBurst: throttle.focusBurst + 1 };
    }
    const skipped = throttle.focusBurst > 0 ? ` (+${throttle.focusBurst} skipped)` : "";
    return { line: `focus ${gained ? "gained" : "lost"}${skipped}`, lastFocusLog: now, focusBurst: 0 };
}

export function createFocusLog({ isDragging, logEvent }) {
    const throttle = { lastFocusLog: 0, focusBurst: 0 };

    return function onFocusChanged(gained) {
        if (isDragging()) return;
        const step = focusLogStep(throttle, gained === true, Date.now());
        throttle.lastFocusLog = step.lastFocusLog;
        throttle.focusBurst = step.focusBurst;
        if (step.line) logEvent("DEBUG", step.line);
    };
}
