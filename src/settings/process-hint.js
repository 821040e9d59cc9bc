// The line below the manual entry that names every process running now, to help write a match.

import { textOf } from "./outside-text.js";

const PROC_HINT_LEAD = "현재 실행 중 감지 가능한 프로세스: ";

// Every process name running now, the program's own included; null when there is none.
export function procHintText(windows) {
    const names = new Set();
    for (const win of Array.isArray(windows) ? windows : []) {
        const proc = textOf(win?.process);
        if (proc !== "") names.add(proc);
    }
    if (names.size === 0) return null;
    return PROC_HINT_LEAD + [...names].sort().join(", ");
}

export function createProcessHint({ api, procHint }) {
    return async function showProcHint() {
        let windows;
        try {
            windows = await api.invoke("list_windows");
        } catch {
            return;
        }
        const text = procHintText(windows);
        if (text !== null) procHint.textContent = text;
    };
}
