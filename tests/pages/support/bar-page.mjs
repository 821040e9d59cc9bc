// Opens the bar page from src/ in headless Debian Chromium, with the page-API stand-in injected first.
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { setTimeout as delay } from "node:timers/promises";

import { chromium } from "playwright-core";

import { pageApiStandIn } from "./page-api-stand-in.mjs";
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

const CLOCK_START = Date.UTC(2026, 0, 5, 9, 0, 0);

// Replies of a quiet back end: no file yet, no windows, no icons.
export const QUIET_BACK_END = {
    log_event: { value: null },
    get_registered: { value: "" },
    set_registered: { value: null },
    list_windows: { value: [] },
    get_icon: { value: null },
    get_window_rect: { value: null },
};

export function windowInfo(hwnd, process, title, path = `C:\\Programs\\${process}`) {
    return { hwnd, title, pid: hwnd + 1000, process, path };
}

// One browser per test file; every bar gets a page of its own (and so a web storage seeded afresh).
export async function startBrowser() {
    const profile = await mkdtemp(join(tmpdir(), "nivolet-chromium-"));
    const server = await serveFolder(SOURCE_FOLDER);
    const context = await chromium.launchPersistentContext(profile, {
        executablePath: CHROMIUM,
        headless: true,
        args: CHROMIUM_FLAGS,
        // the hidden scroll bar of the tab strip is the page's own doing
        ignoreDefaultArgs: ["--hide-scrollbars"],
        viewport: { width: 900, height: 120 },
    });
    const blank = context.pages();

    async function openBar({ label = "main", storage = {}, replies = {}, viewport } = {}) {
        const page = await context.newPage();
        if (viewport) await page.setViewportSize(viewport);
        const errors = [];
        page.on("pageerror", (error) => errors.push(error));
        // Time stands still unless a test moves it: every timer of the page fires only when asked.
        await page.clock.install({ time: CLOCK_START });
        await page.clock.pauseAt(CLOCK_START + 1000);
        await page.addInitScript(pageApiStandIn, { label, storage, replies: { ...QUIET_BACK_END, ...replies } });
        await page.goto(`${server.origin}/index.html`);
        const bar = new BarPage(page, errors);
        await bar.waitForCalls("list_windows", 1);
        await bar.settle();
        return bar;
    }

    async function stop() {
        await context.close();
        await server.close();
        await rm(profile, { recursive: true, force: true });
    }

    await Promise.all(blank.map((page) => page.close()));
    return { openBar, stop };
}

export class BarPage {
    constructor(page, errors) {
        this.page = page;
        this.errors = errors;
    }

    evaluate(fn, arg) {
        return this.page.evaluate(fn, arg);
    }

    callsOf(command) {
        return this.page.evaluate((name) => window.__standIn.callsOf(name), command);
    }

    reply(command, reply) {
        return this.page.evaluate(([name, value]) => window.__standIn.reply(name, value), [command, reply]);
    }

    // Waits until the page makes a condition true; checks a bounded number of times, asserts nothing on time.
    async waitFor(condition, arg, what = String(condition)) {
        for (let attempt = 0; attempt < 500; attempt++) {
            const value = await this.page.evaluate(condition, arg);
            if (value) return value;
            await delay(10);
        }
        throw new Error(`the page never reached: ${what}`);
    }

    waitForCalls(command, count) {
        return this.waitFor(
            ([name, n]) => window.__standIn.callsOf(name).length >= n,
            [command, count],
            `${count} × ${command}`,
        );
    }

    // The next poll, driven by the page's fake clock, and the drawing it leads to.
    async nextPoll() {
        const before = (await this.callsOf("list_windows")).length;
        await this.page.clock.runFor(1200);
        await this.waitForCalls("list_windows", before + 1);
        await this.settle();
    }

    // Lets settled replies and the work they start run through: a message-channel task runs only after
    // every queued promise job, and the page's fake clock does not hold it back.
    async settle() {
        await this.page.evaluate(
            () =>
                new Promise((resolve) => {
                    const channel = new MessageChannel();
                    channel.port1.onmessage = () => resolve();
                    channel.port2.postMessage(null);
                }),
        );
    }

    async tabs() {
        return this.page.evaluate(() =>
            [...document.querySelectorAll("#tabs .tab")].map((node) => ({
                hwnd: Number(node.dataset.hwnd),
                label: node.querySelector(".lbl").textContent,
                className: node.className,
            })),
        );
    }

    async logLines() {
        return (await this.callsOf("log_event")).map((args) => `${args.level} ${args.msg}`);
    }

    hint() {
        return this.page.evaluate(() => document.getElementById("hint").textContent);
    }

    close() {
        return this.page.close();
    }
}
