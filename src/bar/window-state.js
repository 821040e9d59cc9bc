// Saving the bar's size and position through the shell's window-state service.

import { invokeQuietly } from "../shared/quiet-calls.js";

export const SAVE_DEBOUNCE_MS = 400;
// size and position
export const WINDOW_STATE_FLAGS = 3;

export function createWindowState(api) {
    let saveTimer = null;

    function saveStateNow() {
        invokeQuietly(api, "plugin:window-state|save_window_state", { flags: WINDOW_STATE_FLAGS });
    }

    // A burst of moves and resizes gives one save, 400 ms after the last.
    function saveState() {
        clearTimeout(saveTimer);
        saveTimer = setTimeout(() => {
            saveTimer = null;
            saveStateNow();
        }, SAVE_DEBOUNCE_MS);
    }

    return { saveStateNow, saveState };
}
