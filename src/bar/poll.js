// One pass over the window list: the theme and mode brought up to date, the tabs rebuilt, drawn, and the
// attached window checked for detachment.

import { errorText } from "../shared/error-text.js";
import { HINT } from "./hint-line.js";
import { MODE_ALL } from "./mode.js";
import { buildTabs, mergeOrder } from "./tab-list.js";
import { clearSelection } from "./tab-state.js";

export const POLL_INTERVAL_MS = 1200;

export function createPoll({
    api,
    tabState,
    isDragging,
    setHint,
    applyTheme,
    mode,
    loadRegistered,
    render,
    detectDetach,
}) {
    return async function poll() {
        if (isDragging()) return;
        let windows;
        try {
            windows = await api.invoke("list_windows");
        } catch (error) {
            setHint(HINT.listFailed + errorText(error));
            return;
        }
        // A drag began while the list was on its way: nothing is drawn or checked until it ends.
        if (isDragging()) return;
        applyTheme();
        mode.updateModeBtn();
        const current = mode.getMode();
        const registered = current === MODE_ALL ? null : loadRegistered();
        tabState.tabs = buildTabs(windows, current, registered);
        tabState.tabOrder = mergeOrder(tabState.tabOrder, [...tabState.tabs.keys()]);
        if (tabState.activeHwnd !== null && !tabState.tabs.has(tabState.activeHwnd)) clearSelection(tabState);
        render();
        await detectDetach();
    };
}
