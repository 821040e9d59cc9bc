// The pages as the program serves them: the files the configuration lists, each page's script one module
// with everything it imports, and the theme table the one module the bundles share.
import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdtemp, readFile, readdir, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { layOutPages } from "../../scripts/bundle-pages.mjs";

const SOURCE_FOLDER = join(dirname(fileURLToPath(import.meta.url)), "..", "..", "src");
const SERVED = [
    "index.html",
    "main.js",
    "settings.css",
    "settings.html",
    "settings.js",
    "styles.css",
    "themes.js",
    "update.html",
    "update.js",
];
const RELATIVE_IMPORT = /\b(?:import|export)\b[^;"']*?\bfrom\s*["'](\.{1,2}\/[^"']+)["']|\bimport\s*\(?\s*["'](\.{1,2}\/[^"']+)["']/g;

async function servedPages() {
    const folder = await mkdtemp(join(tmpdir(), "nivolet-served-"));
    await layOutPages(SOURCE_FOLDER, folder);
    return folder;
}

test("the program serves the pages' documents, style sheets, one script per page and the theme table", async () => {
    const folder = await servedPages();
    try {
        assert.deepEqual((await readdir(folder, { recursive: true })).sort(), SERVED);
        for (const script of SERVED.filter((name) => name.endsWith(".js"))) {
            const text = await readFile(join(folder, script), "utf8");
            const imported = [...text.matchAll(RELATIVE_IMPORT)].map((match) => match[1] ?? match[2]);
            const expected = script === "main.js" || script === "settings.js" ? ["./themes.js"] : [];
            assert.deepEqual(imported, expected, script);
        }
    } finally {
        await rm(folder, { recursive: true, force: true });
    }
});

test("the served scripts keep the pages' texts as they are written and the one theme table", async () => {
    const folder = await servedPages();
    try {
        const main = await readFile(join(folder, "main.js"), "utf8");
        assert.ok(main.includes('"감지 모드: 전체 창 (클릭 → 등록만)"'));
        const served = await import(pathToFileURL(join(folder, "themes.js")).href);
        const source = await import(pathToFileURL(join(SOURCE_FOLDER, "shared", "themes.js")).href);
        assert.deepEqual(served.THEMES, source.THEMES);
        assert.equal(served.THEMES.length, 18);
    } finally {
        await rm(folder, { recursive: true, force: true });
    }
});
