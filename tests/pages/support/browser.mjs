// Headless Debian Chromium with the pages of src/ served to it: one browser per test file, a page per test.
import assert from "node:assert/strict";
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { after, before } from "node:test";
import { fileURLToPath } from "node:url";

import { chromium } from "playwright-core";

import { serveFolder } from "./static-server.mjs";

const SOURCE_FOLDER = join(dirname(fileURLToPath(import.meta.url)), "..", "..", "..", "src");
const CHROMIUM = "/usr/bin/chromium";
const CHROMIUM_FLAGS = [
    "--headless",
    "--no-sandbox",
    "--disable-gpu",
    "--disable-quic",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
];

// A browser with a profile of its own, serving src/ at `origin`; `contextOptions` go to its context.
export async function launchBrowser(contextOptions) {
    const profile = await mkdtemp(join(tmpdir(), "nivolet-chromium-"));
    const server = await serveFolder(SOURCE_FOLDER);
    const context = await chromium.launchPersistentContext(profile, {
        executablePath: CHROMIUM,
        headless: true,
        args: CHROMIUM_FLAGS,
        ...contextOptions,
    });
    await Promise.all(context.pages().map((page) => page.close()));
    return {
        context,
        origin: server.origin,
        async stop() {
            await context.close();
            await server.close();
            await rm(profile, { recursive: true, force: true });
        },
    };
}

// One browser for the test file, started before its first test and stopped after its last. `open` opens a
// page in it; `use` opens one, runs `body` on it, checks that the page raised no script error and closes it.
export function pagesPerFile(start, openPage) {
    let browser;
    before(async () => {
        browser = await start();
    });
    after(async () => {
        await browser?.stop();
    });
    const open = (options) => openPage(browser, options);
    async function use(options, body) {
        const page = await open(options);
        try {
            await body(page);
            assert.deepEqual(page.errors, [], "no script errors");
        } finally {
            await page.close();
        }
    }
    return { open, use };
}
