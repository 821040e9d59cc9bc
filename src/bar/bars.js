// Further bars: opening one beside its parent, the list of bars to reopen at the next start, reopening
// them, and a bar's own close button.

import { errorText } from "../shared/error-text.js";
import { isNonEmptyText } from "../shared/non-empty-text.js";
import { KEY_BARS } from "../shared/storage-keys.js";
import { HINT } from "./hint-line.js";
import { MAIN_LABEL, windowExists } from "./shell-windows.js";

export const NEW_BAR_SAVE_DELAY_MS = 700;
export const RESTORE_PAUSE_MS = 300;

const BAR_LABEL_PREFIX = "bar-";
const BAR_LABEL_DIGITS = 6;
const BAR_LABEL_FORM = /^bar-[0-9a-z]{0,6}$/;
export const NEW_BAR_OFFSET = Object.freeze({ x: 36, y: 44 });

export const BAR_WINDOW_OPTIONS = Object.freeze({
    url: "index.html",
    width: 900,
    height: 36,
    decorations: false,
    alwaysOnTop: true,
    resizable: true,
    focus: false,
    title: "Nivolet",
});

// "bar-" and the base-36 digits after the point of a fraction in [0, 1), at most six.
export function newBarLabel(fraction) {
    const text = fraction.toString(36);
    const point = text.indexOf(".");
    const digits = point === -1 ? "" : text.slice(point + 1, point + 1 + BAR_LABEL_DIGITS);
    return BAR_LABEL_PREFIX + digits;
}

export function isBarLabel(label) {
    return typeof label === "string" && BAR_LABEL_FORM.test(label);
}

export function parseBars(text) {
    if (!isNonEmptyText(text)) return [];
    try {
        const value = JSON.parse(text);
        return Array.isArray(value) ? value : [];
    } catch {
        return [];
    }
}

export function barsWith(list, label) {
    return list.includes(label) ? list : [...list, label];
}

export function barsWithout(list, label) {
    return list.filter((entry) => entry !== label);
}

// Only labels of the bar form are reopened: anything else in the list would open a bar page under the label
// of another window, or of none the program knows.
export function restorableBars(list) {
    return list.filter(isBarLabel);
}

// A new bar opens 36 right of and 44 below its parent's top-left corner, in logical pixels.
export function newBarPosition(outer, scale) {
    return {
        x: Math.round(outer.x / scale) + NEW_BAR_OFFSET.x,
        y: Math.round(outer.y / scale) + NEW_BAR_OFFSET.y,
    };
}

// Reopens the remembered bars one after another, 300 ms apart; a label that fails to open does not hold
// back the others.
export async function restoreBars(labels, { createBar, sleep }) {
    const plan = restorableBars(labels);
    for (const [index, label] of plan.entries()) {
        try {
            await createBar(label);
        } catch {
            // the label stays remembered and is tried again at the next start
        }
        if (index < plan.length - 1) await sleep(RESTORE_PAUSE_MS);
    }
}

export function createBars({ api, storage, label, setHint, saveStateNow, sleep }) {
    function loadBars() {
        return parseBars(storage.getItem(KEY_BARS));
    }

    function saveBars(list) {
        storage.setItem(KEY_BARS, JSON.stringify(list));
    }

    function addBar(barLabel) {
        saveBars(barsWith(loadBars(), barLabel));
    }

    function removeBar(barLabel) {
        saveBars(barsWithout(loadBars(), barLabel));
    }

    async function createBar(barLabel, options = {}) {
        if (await windowExists(api, barLabel)) return;
        await api.invoke("plugin:webview|create_webview_window", {
            options: { label: barLabel, ...BAR_WINDOW_OPTIONS, ...options },
        });
    }

    async function openNewBar() {
        try {
            const barLabel = newBarLabel(Math.random());
            const outer = await api.invoke("plugin:window|outer_position", { label });
            const scale = await api.invoke("plugin:window|scale_factor", { label });
            addBar(barLabel);
            await createBar(barLabel, newBarPosition(outer, scale));
            setTimeout(saveStateNow, NEW_BAR_SAVE_DELAY_MS);
        } catch (error) {
            setHint(HINT.newBarFailed + errorText(error));
        }
    }

    function restoreSession() {
        return restoreBars(loadBars(), { createBar, sleep });
    }

    // Only a bar's own close button forgets it; "main" comes back at every start anyway.
    async function closeBar() {
        if (label !== MAIN_LABEL) removeBar(label);
        await api.invoke("plugin:window|close", { label });
    }

    return { openNewBar, restoreSession, closeBar };
}
