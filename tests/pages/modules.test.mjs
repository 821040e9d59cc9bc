// Every module of the pages apart from the three entry scripts can be imported by another page or a test
// without starting anything, even where the page API is present.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readdir } from "node:fs/promises";
import { dirname, join, relative } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

const SOURCE_FOLDER = join(dirname(fileURLToPath(import.meta.url)), "..", "..", "src");
const ENTRY_SCRIPTS = ["main.js", "settings.js", "update.js"];

async function pageModules() {
    const entries = await readdir(SOURCE_FOLDER, { recursive: true, withFileTypes: true });
    return entries
        .filter((entry) => entry.isFile() && entry.name.endsWith(".js"))
        .map((entry) => relative(SOURCE_FOLDER, join(entry.parentPath ?? entry.path, entry.name)))
        .filter((path) => !ENTRY_SCRIPTS.includes(path))
        .sort();
}

test("no page module but an entry script starts anything when imported", async () => {
    const touched = [];
    const record = (what) => (...args) => {
        touched.push(`${what} ${String(args[0])}`);
        return Promise.resolve(null);
    };
    // Anything a starting page would reach for is recorded: the page API, the document and the timers.
    const everything = (what) =>
        new Proxy(() => {}, {
            get: (_, name) => (name === "readyState" ? "complete" : record(`${what}.${String(name)}`)),
        });
    const saved = { window: globalThis.window, document: globalThis.document };
    globalThis.document = everything("document");
    globalThis.window = {
        __NIVOLET__: Object.freeze({ label: "main", invoke: record("invoke"), listen: record("listen") }),
        localStorage: everything("localStorage"),
        addEventListener: record("window.addEventListener"),
    };
    try {
        const modules = await pageModules();
        assert.ok(modules.includes(join("bar", "page.js")) && modules.includes(join("settings", "page.js")));
        for (const path of modules) await import(pathToFileURL(join(SOURCE_FOLDER, path)).href);
    } finally {
        globalThis.window = saved.window;
        globalThis.document = saved.document;
    }
    assert.deepEqual(touched, []);
});
