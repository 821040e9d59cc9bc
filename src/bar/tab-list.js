// Which windows of one poll become tabs, and in what order the tabs stand.

import { isOwnProcess } from "../shared/own-process.js";
import { HINT } from "./hint-line.js";
import { MODE_ALL } from "./mode.js";
import { registrationFor } from "./registered-list.js";
import { labelAll, labelFor } from "./tab-labels.js";

// The program's own executable is app.exe or nivolet.exe, in any letter case.
export function isOwnWindow(win) {
    return isOwnProcess(win?.process);
}

// One poll's tabs, keyed by window handle in the order of the window list.
export function buildTabs(windows, mode, registered) {
    const tabs = new Map();
    for (const win of Array.isArray(windows) ? windows : []) {
        if (!win || isOwnWindow(win)) continue;
        const process = String(win.process ?? "");
        let label;
        if (mode === MODE_ALL) {
            label = labelAll(process, win.title);
        } else {
            const registration = registrationFor(process, registered);
            if (!registration) continue;
            label = labelFor(registration, win.title);
        }
        tabs.set(win.hwnd, { hwnd: win.hwnd, label, process, path: String(win.path ?? "") });
    }
    return tabs;
}

// Tabs that stay keep their places; new ones go to the end in list order.
export function mergeOrder(order, handles) {
    const present = new Set(handles);
    const kept = order.filter((hwnd) => present.has(hwnd));
    const known = new Set(kept);
    return kept.concat(handles.filter((hwnd) => !known.has(hwnd)));
}

export function emptyHint(mode) {
    return mode === MODE_ALL ? HINT.noWindowsAll : HINT.noWindowsRegistered;
}
