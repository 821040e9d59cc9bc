// The running-program picker: one chip per running program, a click registers it.

import { isOwnProcess } from "../shared/own-process.js";
import { textOf } from "./outside-text.js";
import { isRow } from "./registered-rows.js";

const TEXT = Object.freeze({
    pickerFailed: "목록을 불러올 수 없습니다.",
    pickerEmpty: "표시할 실행 중 프로그램이 없습니다.",
});

export function programName(process) {
    return textOf(process).replace(/\.exe$/i, "");
}

// Disabled rows count: a switched-off program is still registered.
export function isAlreadyRegistered(process, list) {
    const name = textOf(process).toLowerCase();
    return list.some((row) => {
        if (!isRow(row)) return false;
        const match = textOf(row.match).toLowerCase();
        return match !== "" && name.includes(match);
    });
}

// One entry per process name (the first window's path kept), sorted by name.
export function pickerEntries(windows, list) {
    const taken = new Set();
    const entries = [];
    for (const win of Array.isArray(windows) ? windows : []) {
        const proc = textOf(win?.process);
        if (proc === "" || isOwnProcess(proc)) continue;
        const key = proc.toLowerCase();
        if (taken.has(key)) continue;
        taken.add(key);
        entries.push({
            proc,
            path: textOf(win.path),
            name: programName(proc),
            already: isAlreadyRegistered(proc, list),
        });
    }
    return entries.sort((a, b) => a.name.localeCompare(b.name));
}

export function chipTooltip(entry) {
    return entry.already ? `${entry.name} — 이미 등록됨` : `'${entry.name}' 등록 (매칭: ${entry.proc})`;
}

// `register` adds a chip's program to the registered list.
export function createPicker({ api, picker, element, load, register }) {
    // Cleared only once the window list is in and then filled without waiting, so of two overlapping
    // passes the later answer wins and no chip shows twice.
    async function renderPicker() {
        let windows;
        try {
            windows = await api.invoke("list_windows");
        } catch {
            picker.replaceChildren(element("div", "pickmsg", TEXT.pickerFailed));
            return;
        }
        const entries = pickerEntries(windows, load());
        picker.replaceChildren();
        if (entries.length === 0) {
            picker.append(element("div", "pickmsg", TEXT.pickerEmpty));
            return;
        }
        for (const entry of entries) picker.append(chipNode(entry));
    }

    function chipNode(entry) {
        const chip = element("div", entry.already ? "chip registered" : "chip");
        chip.title = chipTooltip(entry);
        const slot = element("span", "ico");
        chip.append(slot, element("span", "nm", entry.name));
        if (entry.path !== "") requestIcon(entry.path, slot);
        if (!entry.already) chip.addEventListener("click", () => register({ name: entry.name, match: entry.proc }));
        return chip;
    }

    function requestIcon(path, slot) {
        try {
            Promise.resolve(api.invoke("get_icon", { path })).then(
                (url) => {
                    if (typeof url !== "string" || url === "") return;
                    const image = element("img");
                    image.alt = "";
                    image.src = url;
                    slot.replaceChildren(image);
                },
                () => {},
            );
        } catch {
            // the slot stays empty
        }
    }

    return { renderPicker };
}
