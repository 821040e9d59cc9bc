// A tab click: the tab's window is attached below the bar with its program's options.

import { errorText } from "../shared/error-text.js";
import { isAccessDenied } from "./access-denied.js";
import { HINT } from "./hint-line.js";
import { progOptionsFor } from "./program-options.js";

// Answers can arrive out of order, and the newest click wins. Each click is numbered; an attach that
// succeeds counts unless a later click has already attached its window. A refused or failed attach
// changes nothing, so an earlier click's success that lands after it still counts.
export function attachAnswerAccepted(state, ticket) {
    return ticket.click > state.attachedClick;
}

// A failure is shown only for the newest click: an older one's failure would speak over it.
export function attachFailureShown(state, ticket) {
    return ticket.click === state.clickCount;
}

export function createAttach({ api, tabState, loadRegistered, logEvent, setHint, render }) {
    return async function onTabClick(hwnd) {
        const state = tabState;
        const tab = state.tabs.get(hwnd);
        const options = progOptionsFor(tab?.process, loadRegistered());
        logEvent("INFO", `tab click hwnd=${hwnd} label='${tab ? tab.label : "?"}' size=${options.sizeMode}`);
        state.clickCount += 1;
        const ticket = { target: hwnd, click: state.clickCount };
        let rect;
        try {
            rect = await api.invoke("attach_below", {
                target: hwnd,
                sizeMode: options.sizeMode,
                align: options.align,
            });
        } catch (error) {
            logEvent("ERROR", `attach_below failed hwnd=${hwnd}: ${errorText(error)}`);
            if (attachFailureShown(state, ticket)) {
                setHint(isAccessDenied(error) ? HINT.accessDenied : HINT.attachFailed + errorText(error));
            }
            return;
        }
        if (!attachAnswerAccepted(state, ticket)) return;
        state.attachedClick = ticket.click;
        state.lastRect = rect;
        state.activeHwnd = hwnd;
        state.attached = true;
        state.activeSizeMode = options.sizeMode;
        state.activeAlign = options.align;
        render();
    };
}
