// Opens the settings page from src/ in headless Debian Chromium, with the page-API stand-in injected first.
import { BarPage } from "./bar-page.mjs";
import { launchBrowser, pagesPerFile } from "./browser.mjs";
import { pageApiStandIn } from "./page-api-stand-in.mjs";

// The configured size of the settings window.
const VIEWPORT = { width: 720, height: 640 };

// Replies of a back end and shell with nothing to tell: no file yet, no windows, every change accepted.
export const QUIET_SETTINGS_BACK_END = {
    log_event: { value: null },
    allow_shutdown_close: { value: null },
    app_version: { value: "0.1.79" },
    get_registered: { value: "" },
    set_registered: { value: null },
    list_windows: { value: [] },
    get_icon: { value: null },
    run_as_admin_status: { value: false },
    set_run_as_admin: { value: null },
    relaunch_as_admin: { value: null },
    open_logs: { value: null },
    "plugin:autostart|is_enabled": { value: false },
    "plugin:autostart|enable": { value: null },
    "plugin:autostart|disable": { value: null },
    "plugin:opener|open_url": { value: null },
    "plugin:window|hide": { value: null },
    "plugin:event|emit": { value: null },
};

export function windowInfo(hwnd, process, title = process, path = `C:\\Programs\\${process}`) {
    return { hwnd, title, pid: hwnd + 1000, process, path };
}

// One browser per test file; every settings page gets a page of its own (and so a web storage seeded afresh).
export async function startBrowser() {
    const { context, origin, stop } = await launchBrowser({ viewport: VIEWPORT });

    // Resolves once the start-up has run through (its last command sent), unless `started` is false.
    async function openSettings({ storage = {}, replies = {}, started = true } = {}) {
        const page = await context.newPage();
        const errors = [];
        page.on("pageerror", (error) => errors.push(error));
        await page.addInitScript(pageApiStandIn, {
            label: "settings",
            storage,
            replies: { ...QUIET_SETTINGS_BACK_END, ...replies },
        });
        await page.goto(`${origin}/settings.html`);
        const settings = new SettingsPage(page, errors);
        if (started) {
            await settings.waitForCalls("run_as_admin_status", 1);
            await settings.settle();
        }
        return settings;
    }

    return { openSettings, stop };
}

// The settings pages of one test file: `use(options, body)` runs a test's body on a page opened with
// `options`; `open(options)` opens one that the test checks and closes itself.
export const settingsPerFile = () =>
    pagesPerFile(startBrowser, (browser, options) => browser.openSettings(options));

export class SettingsPage extends BarPage {
    commands() {
        return this.page.evaluate(() => window.__standIn.commands());
    }

    emit(event, payload = null) {
        return this.page.evaluate(([name, value]) => window.__standIn.emit(name, value), [event, payload]);
    }

    text(id) {
        return this.page.evaluate((name) => document.getElementById(name).textContent, id);
    }

    stored(key) {
        return this.page.evaluate((name) => localStorage.getItem(name), key);
    }

    // The registered rows as drawn.
    rows() {
        return this.page.evaluate(() =>
            [...document.querySelectorAll("#list .reg")].map((row) => ({
                className: row.className,
                name: row.querySelector(".nm").textContent,
                match: row.querySelector(".mt code").textContent,
                action: row.querySelector(".act select").value,
                size: row.querySelector(".size select").value,
                align: row.querySelector(".align select").value,
                alignOpacity: getComputedStyle(row.querySelector(".align")).opacity,
                switchOn: row.querySelector(".switch").classList.contains("on"),
            })),
        );
    }

    chips() {
        return this.page.evaluate(() =>
            [...document.querySelectorAll("#picker .chip")].map((chip) => ({
                name: chip.querySelector(".nm").textContent,
                title: chip.title,
                registered: chip.classList.contains("registered"),
                image: chip.querySelector(".ico img")?.getAttribute("src") ?? null,
            })),
        );
    }

    // The list saved by the page, as it stands in the cache.
    async storedList() {
        return JSON.parse(await this.stored("qv.registered"));
    }

    click(selector) {
        return this.page.click(selector);
    }
}
