// A tab click: the tab's window is attached below the bar with its program's options.

import { errorText } from "../shared/error-text.js";
import { isAccessDenied } from "./access-denied.js";
import { HINT } from "./hint-line.js";
import { progOptionsFor } from "./program-options.js";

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
        // Answers can arrive out of order. The last success to arrive selects its tab: its placement
        // finished last, so its window is the one on top below the bar. A failure changes nothing.
        state.attachment += 1;
        state.lastRect = rect;
        state.activeHwnd = hwnd;
        state.attached = true;
        state.activeSizeMode = options.sizeMode;
        state.activeAlign = options.align;
        render();
    };
}
