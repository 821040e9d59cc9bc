// The registered list as the bar reads it: the built-in default, the cache in web storage filled from the
// file (the store of record), and the matching of a process against the list.

import { isNonEmptyText } from "../shared/non-empty-text.js";
import { createRegisteredCache } from "../shared/registered-cache.js";

export const DEFAULT_REG = Object.freeze(
    [
        ["VS Code", "Code.exe"],
        ["Cursor", "Cursor.exe"],
        ["Antigravity", "antigravity"],
        ["Codex", "codex"],
        ["Windsurf", "windsurf"],
        ["Visual Studio", "devenv.exe"],
        ["IntelliJ", "idea64.exe"],
        ["HoneyView", "Honeyview.exe"],
        ["Notepad", "notepad.exe"],
        ["Edge", "msedge.exe"],
        ["Chrome", "chrome.exe"],
    ].map(([name, match], index) => Object.freeze({ id: `def${index}`, name, match, enabled: true })),
);
export const DEFAULT_REG_TEXT = JSON.stringify(DEFAULT_REG);

// The registered list held in a text, or null when the text is no usable list (absent, empty, not JSON,
// or JSON that is not an array, which only hand editing can produce).
export function parseRegistered(text) {
    if (!isNonEmptyText(text)) return null;
    try {
        const value = JSON.parse(text);
        return Array.isArray(value) ? value : null;
    } catch {
        return null;
    }
}

// What start-up hydration does with the file's text and the cache's text: the text the cache is to hold,
// and the text to write to the file (null: leave the file alone). A cache that holds no usable list is not
// carried into the file, which is the store of record.
export function hydrationPlan(fileText, cachedText) {
    if (isNonEmptyText(fileText)) return { cache: fileText, writeFile: null };
    const text = parseRegistered(cachedText) ? cachedText : DEFAULT_REG_TEXT;
    return { cache: text, writeFile: text };
}

// What matching needs of a list, worked out once per list: the match texts of its enabled rows in lower
// case, and each process name's answer once it has been asked for. The bar reads its list once per change
// of the list's text, so one list serves poll after poll; nothing changes a list once read.
const preparedLists = new WeakMap();

function preparedOf(list) {
    let prepared = preparedLists.get(list);
    if (prepared) return prepared;
    const rows = [];
    for (const row of list) {
        if (!row || typeof row !== "object") continue;
        if (row.enabled === false) continue;
        if (row.match === undefined || row.match === null) continue;
        const match = String(row.match).toLowerCase();
        if (match !== "") rows.push({ match, row });
    }
    prepared = { rows, answers: new Map() };
    preparedLists.set(list, prepared);
    return prepared;
}

export function registrationFor(process, list) {
    if (!Array.isArray(list)) return null;
    const name = String(process ?? "").toLowerCase();
    const { rows, answers } = preparedOf(list);
    if (!answers.has(name)) answers.set(name, rows.find(({ match }) => name.includes(match))?.row ?? null);
    return answers.get(name);
}

// The cache and the file as one page uses them: read at every poll and click, filled at start and after
// "registered-changed". The cache's text is read as a list only when it has changed.
export function createRegisteredList({ api, storage, logEvent }) {
    const registered = createRegisteredCache({
        api,
        storage,
        onError: (line) => logEvent("ERROR", line),
        readFileWhenLeftOut: true,
    });
    let readText = null;
    let readList = null;

    function loadRegistered() {
        const text = registered.listText();
        if (text !== readText) {
            readText = text;
            readList = parseRegistered(text);
        }
        if (readList) return readList;
        registered.cache(DEFAULT_REG_TEXT);
        return DEFAULT_REG;
    }

    async function hydrateRegistered() {
        let answer;
        try {
            answer = await api.invoke("get_registered");
        } catch {
            return;
        }
        const plan = hydrationPlan(answer, registered.cachedText());
        registered.keepFileText(plan.cache);
        if (plan.writeFile === null) return;
        try {
            await api.invoke("set_registered", { data: plan.writeFile });
        } catch {
            // the cache carries on; the next start tries again
        }
    }

    return { loadRegistered, hydrateRegistered, refreshRegistered: registered.readFile };
}
