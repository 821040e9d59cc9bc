// A tab's close mark: the window is closed or minimised, as its program's options say, and its tab goes at once.

import { errorText } from "../shared/error-text.js";
import { isAccessDenied } from "./access-denied.js";
import { HINT } from "./hint-line.js";
import { progOptionsFor } from "./program-options.js";
import { clearSelection } from "./tab-state.js";

export function createCloseTab({ api, tabState, loadRegistered, logEvent, setHint, render }) {
    return async function closeTarget(hwnd) {
        const state = tabState;
        const tab = state.tabs.get(hwnd);
        const options = progOptionsFor(tab?.process, loadRegistered());
        logEvent("INFO", `close click hwnd=${hwnd} action=${options.closeAction} proc=${tab ? tab.process : "?"}`);
        // Before anything else, so that no follow takes hold of the window while it goes.
        if (hwnd === state.activeHwnd) clearSelection(state);
        state.tabs.delete(hwnd);
        state.tabOrder = state.tabOrder.filter((handle) => handle !== hwnd);
        render();
        const command = options.closeAction === "minimize" ? "minimize_window" : "close_window";
        try {
            await api.invoke(command, { hwnd });
        } catch (error) {
            logEvent("ERROR", `close action failed hwnd=${hwnd}: ${errorText(error)}`);
            setHint(isAccessDenied(error) ? HINT.accessDenied : HINT.closeFailed + errorText(error));
        }
    };
}
