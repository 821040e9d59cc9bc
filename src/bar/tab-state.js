// The tabs and the selection: which window is attached below the bar and how it was placed. The poll, the
// drawing and the tab actions share this state; nothing of it is stored.

import { DEFAULT_OPTIONS } from "../shared/program-options.js";

export function createTabState() {
    return {
        tabs: new Map(),
        tabOrder: [],
        activeHwnd: null,
        attached: false,
        lastRect: null,
        activeSizeMode: DEFAULT_OPTIONS.sizeMode,
        activeAlign: DEFAULT_OPTIONS.align,
        // each click is numbered; each successful attach answer starts a new attachment
        clickCount: 0,
        attachment: 0,
    };
}

export function clearSelection(state) {
    state.activeHwnd = null;
    state.attached = false;
    state.lastRect = null;
}
