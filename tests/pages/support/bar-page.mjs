// Opens the bar page from src/ in headless Debian Chromium, with the page-API stand-in injected first.
import { setTimeout as delay } from "node:timers/promises";

import { launchBrowser, pagesPerFile } from "./browser.mjs";
import { pageApiStandIn } from "./page-api-stand-in.mjs";

const CLOCK_START = Date.UTC(2026, 0, 5, 9, 0, 0);

// Replies of a quiet back end: no file yet, no windows, no icons, a computer up for a day and idle.
export const QUIET_BACK_END = {
    log_event: { value: null },
    get_registered: { value: "" },
    set_registered: { value: null },
    list_windows: { value: [] },
    get_icon: { value: null },
    get_window_rect: { value: null },
    set_no_activate: { value: null },
    system_load: { value: { cpu: 3, mem: 41, uptime: 86400 } },
    reserve_if_docked: { value: null },
    begin_bar_drag: { value: null },
    bar_drag_move: { value: null },
    collapse_self: { value: null },
    dock_side: { value: null },
    minimize_others: { value: null },
    "plugin:window-state|save_window_state": { value: null },
    "plugin:window|outer_position": { value: { x: 0, y: 0 } },
    "plugin:window|scale_factor": { value: 1 },
    "plugin:window|show": { value: null },
    "plugin:window|set_focus": { value: null },
    "plugin:window|minimize": { value: null },
    "plugin:window|toggle_maximize": { value: null },
};

// The windows the shell has made before any bar page runs.
const CONFIGURED_WINDOWS = ["main", "settings", "update"];

// The warm-up gate's first pause; with the quiet back end's uptime the gate ends after it.
const LOAD_BASELINE_PAUSE_MS = 300;

export function windowInfo(hwnd, process, title, path = `C:\\Programs\\${process}`) {
    return { hwnd, title, pid: hwnd + 1000, process, path };
}

// One browser per test file; every bar gets a page of its own (and so a web storage seeded afresh).
export async function startBrowser() {
    const { context, origin, stop } = await launchBrowser({
        // the hidden scroll bar of the tab strip is the page's own doing
        ignoreDefaultArgs: ["--hide-scrollbars"],
        viewport: { width: 900, height: 120 },
    });

    // `untilPolling`: return once the bar polls (for "main" after a warm-up gate that ends at once);
    // otherwise once the page has started, with the clock still at the page's first instant. `initScript`
    // runs in the page after the page-API stand-in and before the page's own scripts.
    async function openBar({
        label = "main",
        storage = {},
        replies = {},
        windows,
        viewport,
        untilPolling = true,
        initScript,
    } = {}) {
        const page = await context.newPage();
        if (viewport) await page.setViewportSize(viewport);
        const errors = [];
        page.on("pageerror", (error) => errors.push(error));
        // Time stands still unless a test moves it: every timer of the page fires only when asked.
        await page.clock.install({ time: CLOCK_START });
        await page.clock.pauseAt(CLOCK_START + 1000);
        const shellWindows = windows ?? [...new Set([...CONFIGURED_WINDOWS, label])];
        await page.addInitScript(pageApiStandIn, {
            label,
            storage,
            replies: { ...QUIET_BACK_END, ...replies },
            windows: shellWindows,
        });
        if (initScript) await page.addInitScript(initScript);
        await page.goto(`${origin}/index.html`);
        // the page starts in a task of its own after its load event
        await page.clock.runFor(0);
        const bar = new BarPage(page, errors);
        await bar.waitForCalls("log_event", 1);
        if (untilPolling) {
            if (label === "main") {
                await bar.waitForCalls("system_load", 1);
                await page.clock.runFor(LOAD_BASELINE_PAUSE_MS);
            }
            await bar.waitForCalls("list_windows", 1);
        }
        await bar.settle();
        return bar;
    }

    return { openBar, stop };
}

// The bar pages of one test file: `use(options, body)` runs a test's body on a bar opened with `options`.
export const barsPerFile = () => pagesPerFile(startBrowser, (browser, options) => browser.openBar(options));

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
