// The registered list shared by a bar and the settings page through one web storage and the file, when web
// storage cannot take the list: each page goes by what the file holds, and none by a stale copy.
import { test } from "node:test";
import assert from "node:assert/strict";

import { createRegisteredList } from "../../../src/bar/registered-list.js";
import { createRegisteredStore } from "../../../src/settings/registered-store.js";
import { keptStorage } from "../../../src/shared/kept-storage.js";

const QUOTA = 200;
const row = (id, name) => ({ id, name, match: `${name.toLowerCase()}.exe`, enabled: true });
const SMALL = [row("u1", "Pad")];
const LARGE = Array.from({ length: 8 }, (_, i) => row(`u${i}`, `Program${i}`));

// Web storage with a quota, as the engine's refuses a value larger than what it takes.
function engineStorage() {
    const values = new Map();
    return {
        getItem: (key) => (values.has(key) ? values.get(key) : null),
        setItem(key, value) {
            if (String(value).length > QUOTA) throw new DOMException("quota exceeded", "QuotaExceededError");
            values.set(key, String(value));
        },
        removeItem: (key) => values.delete(key),
    };
}

// The back end's registered file, as `get_registered` and `set_registered` reach it.
function backEnd(text) {
    const file = { text };
    const api = {
        invoke: async (command, args) => {
            if (command === "get_registered") return file.text;
            if (command === "set_registered") file.text = args.data;
            return null;
        },
    };
    return { file, api };
}

function pages(fileText) {
    const storage = engineStorage();
    const { file, api } = backEnd(fileText);
    const lines = [];
    const page = (name) =>
        keptStorage(storage, (key) => lines.push(`${name}: web storage does not keep what it is given (${key})`));
    const bar = createRegisteredList({ api, storage: page("bar"), logEvent: (level, line) => lines.push(`bar: ${line}`) });
    const settings = createRegisteredStore({ api, storage: page("settings"), logEvent: (line) => lines.push(`settings: ${line}`) });
    return { storage, file, lines, bar, settings };
}

const settled = () => new Promise((resolve) => setImmediate(resolve));
const names = (list) => list.map((entry) => entry.name);

test("a list the cache refuses: the bar reads what the file holds, and the refusal is logged as such", async () => {
    const { storage, file, lines, bar, settings } = pages(JSON.stringify(SMALL));
    await bar.hydrateRegistered();
    await settings.hydrateRegistered();
    assert.deepEqual(names(bar.loadRegistered()), ["Pad"]);

    settings.save(LARGE);
    await settled();
    assert.equal(file.text, JSON.stringify(LARGE));
    assert.equal(storage.getItem("qv.registered"), "");
    // The bar sees the cache emptied before any news of the change, and reads the file.
    bar.loadRegistered();
    await settled();
    assert.deepEqual(names(bar.loadRegistered()), names(LARGE));
    assert.deepEqual(names(settings.load()), names(LARGE), "the settings page edits the file's list");

    const length = JSON.stringify(LARGE).length;
    const refusal = `registered list not cached: too large for web storage (${length} characters); the pages read it from the file`;
    assert.deepEqual(lines, [`settings: ${refusal}`, `bar: ${refusal}`]);
});

test("a bar that cannot cache the file's list at start shows it, and the settings page edits it", async () => {
    const { storage, lines, bar, settings } = pages(JSON.stringify(LARGE));
    storage.setItem("qv.registered", JSON.stringify(SMALL));
    await settings.hydrateRegistered();
    await bar.hydrateRegistered();
    assert.equal(storage.getItem("qv.registered"), "", "no stale list in the cache");
    assert.deepEqual(names(bar.loadRegistered()), names(LARGE));
    assert.deepEqual(names(settings.load()), names(LARGE));
    assert.ok(!lines.some((line) => line.includes("does not keep")), lines.join("\n"));
});
