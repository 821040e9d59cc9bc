// The update page in a real engine, with the recording stand-in of the page API and a fake clock.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";

import { BarPage } from "./support/bar-page.mjs";
import { launchBrowser } from "./support/browser.mjs";
import { pageApiStandIn } from "./support/page-api-stand-in.mjs";

const CLOCK_START = Date.UTC(2026, 11, 14, 9, 0, 0);
const WINDOW_COMMANDS = ["center", "show", "unminimize", "set_always_on_top", "set_focus", "is_visible", "close"];
const QUIET = Object.fromEntries([
    ["log_event", { value: null }],
    ...WINDOW_COMMANDS.map((name) => [`plugin:window|${name}`, { value: name === "is_visible" ? true : null }]),
]);
const OFFER = {
    update_available: true,
    version: "0.2.0",
    download_url: "https://downloads.test/Nivolet-0.2.0.msi",
    sha256: "ab".repeat(32),
    notes: "첫 줄\n<b>굵게</b> & <img src=x onerror=alert(1)>",
};

let browser;
before(async () => {
    browser = await launchBrowser({ viewport: { width: 480, height: 460 } });
});
after(async () => {
    await browser.stop();
});

// The page loaded and its 3000 ms delay run through with the check answered by `check`.
async function openUpdate(check, replies = {}) {
    const page = await browser.context.newPage();
    const errors = [];
    page.on("pageerror", (error) => errors.push(error));
    await page.clock.install({ time: CLOCK_START });
    await page.clock.pauseAt(CLOCK_START + 1000);
    await page.addInitScript(pageApiStandIn, { label: "update", storage: {}, replies: { ...QUIET, check_update: check, ...replies } });
    await page.goto(`${browser.origin}/update.html`);
    const view = new BarPage(page, errors);
    await view.settle();
    assert.deepEqual(await view.callsOf("check_update"), [], "no check before the delay");
    await page.clock.runFor(2999);
    await view.settle();
    assert.deepEqual(await view.callsOf("check_update"), [], "no check before 3000 ms");
    await page.clock.runFor(1);
    await view.waitForCalls("check_update", 1);
    await view.settle();
    return view;
}

function windowCalls(view) {
    return view.evaluate(() =>
        window.__standIn.calls.filter((call) => call.command.startsWith("plugin:window|")).map((call) => [call.command.slice(14), call.args]),
    );
}

function shown(view) {
    return view.evaluate(() => ({
        heading: document.querySelector("h1").textContent,
        version: document.getElementById("ver").textContent,
        notes: document.getElementById("notes").textContent,
        notesMarkup: document.getElementById("notes").children.length,
        laterShown: !document.getElementById("later").hidden && document.getElementById("later").getBoundingClientRect().width > 0,
        installShown: document.getElementById("install").getBoundingClientRect().width > 0,
        status: document.getElementById("status").textContent,
        installDisabled: document.getElementById("install").disabled,
        laterDisabled: document.getElementById("later").disabled,
    }));
}

test("without a complete offer the window closes without ever being shown", async () => {
    const cases = [
        [{ value: { update_available: false } }, "INFO [update] no update shown (available=false version=undefined hasUrl=false hasSha=false)"],
        [{ value: { ...OFFER, update_available: "true" } }, "INFO [update] no update shown (available=true version=0.2.0 hasUrl=true hasSha=true)"],
        [{ value: { ...OFFER, sha256: "" } }, "INFO [update] no update shown (available=true version=0.2.0 hasUrl=true hasSha=false)"],
        [{ value: { ...OFFER, download_url: 5 } }, "INFO [update] no update shown (available=true version=0.2.0 hasUrl=false hasSha=true)"],
        [{ value: null }, "INFO [update] no update shown (available=null version=null hasUrl=false hasSha=false)"],
        [{ error: "https://svc.test/api/v1/updates/check: operation timed out" },
            "ERROR [update] check_update threw: https://svc.test/api/v1/updates/check: operation timed out"],
    ];
    for (const [check, line] of cases) {
        const view = await openUpdate(check);
        await view.waitForCalls("plugin:window|close", 1);
        assert.deepEqual(await windowCalls(view), [["close", { label: "update" }]]);
        assert.deepEqual(await view.logLines(), [line]);
        assert.deepEqual(view.errors, []);
        await view.close();
    }
});

test("a complete offer is shown in order, its notes as text", async () => {
    const view = await openUpdate({ value: OFFER });
    await view.waitForCalls("plugin:window|is_visible", 1);
    await view.settle();
    assert.deepEqual(await windowCalls(view), [
        ["center", { label: "update" }],
        ["show", { label: "update" }],
        ["unminimize", { label: "update" }],
        ["set_always_on_top", { label: "update", value: true }],
        ["set_focus", { label: "update" }],
        ["is_visible", { label: "update" }],
    ]);
    assert.deepEqual(await view.logLines(), [
        "INFO [update] showing update dialog for v0.2.0",
        "INFO [update] update dialog show done, isVisible=true",
    ]);
    const state = await shown(view);
    assert.equal(state.heading, "새 버전 v0.2.0 이 있습니다");
    assert.equal(state.notes, OFFER.notes);
    assert.equal(state.notesMarkup, 0);
    assert.equal(state.laterShown, true);
    assert.equal(state.installShown, true);
    assert.deepEqual(view.errors, []);
    await view.close();
});

test("a mandatory offer without version or notes hides later; a failed step stops the showing", async () => {
    const { version, notes, ...bare } = OFFER;
    const view = await openUpdate({ value: { ...bare, mandatory: true } }, { "plugin:window|unminimize": { error: "window not found" } });
    await view.waitFor(() => window.__standIn.callsOf("log_event").length >= 2);
    assert.deepEqual((await windowCalls(view)).map(([name]) => name), ["center", "show", "unminimize"]);
    assert.deepEqual(await view.logLines(), [
        "INFO [update] showing update dialog for vundefined",
        "ERROR [update] show failed: window not found",
    ]);
    const state = await shown(view);
    assert.equal(state.version, "v?");
    assert.equal(state.notes, "(변경점 정보가 없습니다)");
    assert.equal(state.laterShown, false);
    await view.close();
});

test("installing disables both buttons; a failure shows its text and lets the user try again", async () => {
    const view = await openUpdate({ value: OFFER }, { download_install: { defer: true } });
    await view.waitForCalls("plugin:window|is_visible", 1);
    await view.page.click("#install");
    await view.waitForCalls("download_install", 1);
    assert.deepEqual(await view.callsOf("download_install"), [{ url: OFFER.download_url, sha256: OFFER.sha256 }]);
    let state = await shown(view);
    assert.equal(state.status, "다운로드·무결성 검증 중… (완료되면 설치 후 자동 재시작)");
    assert.equal(state.installDisabled, true);
    assert.equal(state.laterDisabled, true);

    await view.evaluate(() => window.__standIn.reject("download_install", 0, "무결성 검증 실패(SHA-256 불일치) — 설치 중단"));
    await view.settle();
    state = await shown(view);
    assert.equal(state.status, "업데이트 실패: 무결성 검증 실패(SHA-256 불일치) — 설치 중단");
    assert.equal(state.installDisabled, false);
    assert.equal(state.laterDisabled, false);

    await view.page.click("#later");
    await view.waitForCalls("plugin:window|close", 1);
    await view.close();
});
