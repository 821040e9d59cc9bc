// Further bars in the real program, on a desktop with a window manager: opened with "plus" next to the
// first, remembered, reopened at the next start where they were left, and forgotten when closed with their
// own button.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { readdir, readFile } from "node:fs/promises";
import path from "node:path";
import { setTimeout as pause } from "node:timers/promises";

import { makeHome, startDriven, until } from "./support/program.mjs";
import { startWindowManager } from "./support/window-manager.mjs";

const MARKUP_MODE_TOOLTIP = "감지 모드 전환 (등록만 / 전체)";
const BAR_LABEL = /^bar-[0-9a-z]{0,6}$/;
// Right after a boot "main" may wait up to 30 s for the processor to calm down before it reopens bars.
const WARM_UP_CHECKS = 800;
const CHECK_EVERY_MS = 50;

let home;
let windowManager;
before(async () => {
    home = await makeHome();
    home.env.GDK_SCALE = "1";
    windowManager = await startWindowManager(home.env);
});
after(async () => {
    await windowManager?.stop();
    await home?.remove();
});

function value(reply) {
    if (reply.err !== undefined) throw new Error(reply.err);
    return reply.ok;
}

// The page's start-up has installed the buttons once it has replaced the mode button's first tooltip.
async function barReady(session, label) {
    await until(
        async () => value(await session.run(label, "return document.getElementById('mode').title;")) !== MARKUP_MODE_TOOLTIP,
        `${label} has started`,
    );
    await session.wd.switchTo(await session.handle(label));
}

// The windows' labels but "update": that window closes itself a few seconds after its page loaded when
// there is no update, so whether it is still listed depends on the time a test took.
const labelsBesidesUpdate = async (session) => (await session.labels()).filter((label) => label !== "update");

const rememberedBars = async (session) =>
    value(await session.run("main", "return JSON.parse(localStorage.getItem('qv.bars') || '[]');"));

async function clickButton(session, label, selector) {
    await session.wd.switchTo(await session.handle(label));
    await session.wd.click(selector);
}

async function savedPlace(label) {
    try {
        const saved = JSON.parse(await readFile(path.join(home.dataFolder, ".window-state.json"), "utf8"))[label];
        return saved ? { x: saved.x, y: saved.y } : false;
    } catch {
        return false; // not written yet
    }
}

// How many starts of "main" have passed the warm-up gate, from its log line.
async function gatesPassed() {
    const folder = path.join(home.dataFolder, "logs");
    const names = await readdir(folder).catch(() => []);
    const texts = await Promise.all(names.map((name) => readFile(path.join(folder, name), "utf8")));
    return texts.join("").split("\n").filter((line) => line.includes("[main] system_load ")).length;
}

async function untilWarmedUp(starts) {
    for (let check = 0; check < WARM_UP_CHECKS; check++) {
        if ((await gatesPassed()) >= starts) return;
        await pause(CHECK_EVERY_MS);
    }
    throw new Error(`main's start ${starts} never passed its warm-up gate`);
}

const place = ({ x, y }) => ({ x, y });

test("plus opens a second bar next to the first; it is remembered, reopens where it was left, and its close button forgets it", async () => {
    let label;
    const moved = { x: 250, y: 640 };

    // first start: a new bar 36 right of and 44 below "main"; the user then moves it
    let session = await startDriven(home);
    try {
        await barReady(session, "main");
        const mainPlace = place(await session.wd.windowRect());
        await clickButton(session, "main", "#plus");
        [label] = await until(async () => {
            const bars = await rememberedBars(session);
            return bars.length === 1 && bars;
        }, "the new bar is remembered");
        assert.match(label, BAR_LABEL);
        // the label is remembered before its window is made
        const labels = await until(async () => {
            const now = await labelsBesidesUpdate(session);
            return now.includes(label) && now;
        }, "the new bar's window");
        assert.deepEqual(labels, [label, "main", "settings"].sort());

        await barReady(session, label);
        const expected = { x: mainPlace.x + 36, y: mainPlace.y + 44 };
        assert.deepEqual(place(await session.wd.windowRect()), expected);
        assert.deepEqual(await until(() => savedPlace(label), "the new bar's place is saved"), expected);

        await session.wd.call("POST", "/window/rect", moved);
        await until(async () => {
            const saved = await savedPlace(label);
            return saved && saved.x === moved.x && saved.y === moved.y;
        }, "the moved bar's place is saved");
    } finally {
        await session.quit();
    }

    // second start: "main" reopens the bar where it was left; its own close button forgets it
    session = await startDriven(home);
    try {
        await barReady(session, "main");
        assert.deepEqual(await rememberedBars(session), [label]);
        await untilWarmedUp(2);
        await barReady(session, label);
        assert.deepEqual(place(await session.wd.windowRect()), moved);

        // the window goes while the click is answered
        await clickButton(session, label, "#close").catch((error) => assert.match(error.message, /no such window/));
        await until(async () => !(await session.labels()).includes(label), "the bar's window is gone");
        assert.deepEqual(await rememberedBars(session), []);
    } finally {
        await session.quit();
    }

    // third start: the closed bar stays closed
    session = await startDriven(home);
    try {
        await barReady(session, "main");
        await untilWarmedUp(3);
        assert.deepEqual(await rememberedBars(session), []);
        assert.deepEqual(await labelsBesidesUpdate(session), ["main", "settings"]);
    } finally {
        await session.quit();
    }
});
