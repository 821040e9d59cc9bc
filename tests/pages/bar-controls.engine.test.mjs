// The bar page in a real engine: the strip's controls, dragging, docking, resize settling, the window
// buttons, the bar's own moves and focus changes.
import { test } from "node:test";
import assert from "node:assert/strict";

import { barsPerFile, windowInfo } from "./support/bar-page.mjs";

const { use: withBar } = barsPerFile();

// A further bar: no warm-up gate and no periodic saves to tell apart from the ones under test.
const LABEL = "bar-k2x9";
const SAVE = "plugin:window-state|save_window_state";
const PAD = windowInfo(10, "notepad.exe", "a.txt - Notepad", "C:\\Windows\\notepad.exe");
const CODE = windowInfo(20, "Code.exe", "x.js - proj - Visual Studio Code", "C:\\Code\\Code.exe");
const PLACED = { x: 0, y: 34, w: 1280, h: 990 };

function barWith(windows, replies = {}, more = {}) {
    return {
        label: LABEL,
        storage: { "qv.mode": "all" },
        replies: {
            list_windows: { value: windows },
            attach_below: { value: PLACED },
            follow_below: { value: PLACED },
            get_window_rect: { value: PLACED },
            ...replies,
        },
        ...more,
    };
}

const tab = (hwnd) => `#tabs .tab[data-hwnd="${hwnd}"]`;
const count = async (bar, command) => (await bar.callsOf(command)).length;

async function attach(bar, hwnd) {
    await bar.page.click(tab(hwnd));
    await bar.waitFor((selector) => document.querySelector(selector).classList.contains("active"), tab(hwnd));
}

// Moves the page's clock on and lets what the timers started run through.
async function advance(bar, ms) {
    await bar.page.clock.runFor(ms);
    await bar.settle();
}

function box(bar, selector) {
    return bar.evaluate((target) => document.querySelector(target).getBoundingClientRect().toJSON(), selector);
}

async function rememberPressedPointer(bar) {
    await bar.evaluate(() =>
        document.addEventListener("pointerdown", (event) => (window.__pressedPointer = event.pointerId), true),
    );
}

async function pressGrip(bar) {
    const grip = await box(bar, ".grip");
    const started = await count(bar, "begin_bar_drag");
    await bar.page.mouse.move(grip.x + grip.width / 2, grip.y + grip.height / 2);
    await bar.page.mouse.down();
    await bar.waitForCalls("begin_bar_drag", started + 1);
    return grip;
}

test("the strip's controls, left to right, with their sizes, texts and tooltips", async () => {
    await withBar({ label: LABEL }, async (bar) => {
        const items = await bar.evaluate(() => {
            const bar = document.querySelector(".tabbar");
            const nodes = [...bar.children].flatMap((node) => (node.classList.contains("wctrl") ? [...node.children] : [node]));
            return nodes.map((node) => {
                const rect = node.getBoundingClientRect();
                const text = node.querySelector("svg") || node.id === "tabs" ? null : node.textContent;
                return [node.id || node.className, text, node.title, rect.left, rect.width, rect.height];
            });
        });
        // the tab strip takes what the 20 + 3 × 22 + 4 × 30 + 3 × 38 pixels of controls leave of 900
        assert.deepEqual(items, [
            ["grip", "⠿", "", 0, 20, 32],
            ["dockL", null, "좌측 절반 도킹", 20, 22, 32],
            ["dockT", null, "상단 전체 도킹 (최대화)", 42, 22, 32],
            ["dockR", null, "우측 절반 도킹", 64, 22, 32],
            ["tabs", null, "", 86, 580, 32],
            ["minothers", "⤓", "모든 창 최소화 (데스크톱 정리)", 666, 30, 32],
            ["mode", "★", "감지 모드: 등록된 프로그램만 (클릭 → 전체)", 696, 30, 32],
            ["gear", "⚙", "설정", 726, 30, 32],
            ["plus", "＋", "새 Nivolet 열기", 756, 30, 32],
            ["min", "─", "최소화", 786, 38, 32],
            ["max", "▢", "최대화/복원", 824, 38, 32],
            ["close", "✕", "닫기", 862, 38, 32],
        ]);
        assert.deepEqual(
            await bar.evaluate(() => [document.documentElement.lang, document.title, document.getElementById("close").className]),
            ["ko", "Nivolet", "wbtn close"],
        );

        const icons = await bar.evaluate(() =>
            ["dockL", "dockT", "dockR"].map((id) => {
                const svg = document.querySelector(`#${id} svg`);
                const [outline, filled] = svg.querySelectorAll(":scope > rect");
                const geometry = (rect) => ["x", "y", "width", "height"].map((name) => Number(rect.getAttribute(name)));
                const size = svg.getBoundingClientRect();
                return {
                    box: [size.width, size.height, getComputedStyle(svg).display, svg.getAttribute("viewBox")],
                    outline: [...geometry(outline), outline.getAttribute("rx"), outline.getAttribute("stroke-width")],
                    outlineColours: [outline.getAttribute("fill"), outline.getAttribute("stroke")],
                    filled: geometry(filled),
                    clipped: getComputedStyle(filled).clipPath !== "none" && filled.getAttribute("fill") === "currentColor",
                };
            }),
        );
        const frame = [2, 2.5, 12, 11, "2.4", "1.3"];
        const common = { box: [14, 14, "block", "0 0 16 16"], outline: frame, outlineColours: ["none", "currentColor"], clipped: true };
        assert.deepEqual(icons, [
            { ...common, filled: [2, 2.5, 6, 11] },
            { ...common, filled: [2, 2.5, 12, 5.5] },
            { ...common, filled: [8, 2.5, 6, 11] },
        ]);
    });
});

test("the controls' look, at rest and hovered, in the slate colours", async () => {
    const WC = "rgb(76, 139, 245)";
    const MUTED = "rgb(154, 163, 178)";
    const TXT = "rgb(238, 241, 247)";
    const HI = "rgb(52, 58, 72)";
    const NONE = "rgba(0, 0, 0, 0)";
    const RED = "rgb(229, 72, 77)";
    const WHITE = "rgb(255, 255, 255)";
    const cases = [
        // selector, rest [colour, background, font size, cursor], hovered [colour, background]
        [".grip", [WC, NONE, "12px", "grab"], [WC, NONE]],
        ["#dockL", [MUTED, NONE, "13px", "auto"], [WC, NONE]],
        ["#gear", [MUTED, NONE, "14px", "auto"], [TXT, NONE]],
        ["#min", [MUTED, NONE, "11px", "auto"], [TXT, HI]],
        ["#close", [MUTED, NONE, "11px", "auto"], [WHITE, RED]],
    ];
    await withBar({ label: LABEL }, async (bar) => {
        const look = (selector) =>
            bar.evaluate((target) => {
                const style = getComputedStyle(document.querySelector(target));
                return [style.color, style.backgroundColor, style.fontSize, style.cursor];
            }, selector);
        for (const [selector, rest, hovered] of cases) {
            await bar.page.mouse.move(450, 100);
            assert.deepEqual(await look(selector), rest, selector);
            await bar.page.hover(selector);
            assert.deepEqual((await look(selector)).slice(0, 2), hovered, `${selector} hovered`);
        }
    });
});

test("presses on tabs, buttons and docking icons never drag; the grip, the gaps and the padding do", async () => {
    const replies = { attach_below: { defer: true }, close_window: { defer: true } };
    await withBar(barWith([PAD, CODE], replies), async (bar) => {
        const first = await box(bar, tab(PAD.hwnd));
        const second = await box(bar, tab(CODE.hwnd));
        const centre = async (selector) => {
            const rect = await box(bar, selector);
            return [rect.x + rect.width / 2, rect.y + rect.height / 2];
        };
        const cases = [
            ["a tab", await centre(tab(PAD.hwnd)), false],
            ["a tab's label", await centre(`${tab(CODE.hwnd)} .lbl`), false],
            ["a tab's icon", await centre(`${tab(CODE.hwnd)} .ico`), false],
            ...(await Promise.all(
                ["#dockL", "#dockT", "#dockR", "#minothers", "#gear", "#plus", "#min", "#max", "#close"].map(
                    async (selector) => [selector, await centre(selector), false],
                ),
            )),
            ["the grip", await centre(".grip"), true],
            ["the gap between two tabs", [(first.right + second.left) / 2, 16], true],
            ["the empty tab strip", [second.right + 100, 16], true],
            ["the strip's bottom padding", [450, 34], true],
            // last: the close mark takes its tab away
            ["a tab's close mark", await centre(`${tab(PAD.hwnd)} .tclose`), false],
        ];
        for (const [name, [x, y], drags] of cases) {
            const before = await count(bar, "begin_bar_drag");
            await bar.page.mouse.move(x, y);
            await bar.page.mouse.down();
            await bar.settle();
            assert.equal((await count(bar, "begin_bar_drag")) - before, drags ? 1 : 0, name);
            await bar.page.mouse.up();
            await bar.settle();
        }
        // the secondary button drags nothing, not even on the grip
        const before = await count(bar, "begin_bar_drag");
        const [x, y] = await centre(".grip");
        await bar.page.mouse.click(x, y, { button: "right" });
        await bar.settle();
        assert.equal(await count(bar, "begin_bar_drag"), before);
    });
});

test("a drag on the grip: one move per frame, nothing else meanwhile, then one follow and one save", async () => {
    await withBar(barWith([PAD]), async (bar) => {
        await attach(bar, PAD.hwnd);
        await rememberPressedPointer(bar);
        const grip = await pressGrip(bar);
        assert.equal(await bar.evaluate(() => document.querySelector(".tabbar").hasPointerCapture(window.__pressedPointer)), true);

        for (const dx of [4, 8, 12]) await bar.page.mouse.move(grip.x + 10 + dx, grip.y + 16);
        await bar.settle();
        assert.equal(await count(bar, "bar_drag_move"), 0, "moves wait for the next frame");
        await advance(bar, 16);
        assert.deepEqual(await bar.callsOf("bar_drag_move"), [{}], "one move for the frame, no coordinates");
        await advance(bar, 50);
        assert.equal(await count(bar, "bar_drag_move"), 1, "no move without pointer movement");
        await bar.page.mouse.move(grip.x + 30, grip.y + 16);
        await advance(bar, 16);
        assert.equal(await count(bar, "bar_drag_move"), 2);

        // meanwhile no polls, no follows after the bar's moves, no focus lines
        const polls = await count(bar, "list_windows");
        await bar.evaluate(() => {
            window.__standIn.emit("window:moved", { x: 40, y: 0 });
            window.__standIn.emit("window:focus-changed", false);
        });
        await advance(bar, 2400);
        assert.equal(await count(bar, "list_windows"), polls);
        assert.equal(await count(bar, "follow_below"), 0);
        assert.equal(await count(bar, SAVE), 0);
        assert.ok(!(await bar.logLines()).some((line) => line.includes("focus")));

        await bar.page.mouse.up();
        await advance(bar, 24);
        assert.deepEqual(await bar.callsOf("follow_below"), [{ target: PAD.hwnd, sizeMode: "fill", align: "left" }]);
        await advance(bar, 375);
        assert.equal(await count(bar, SAVE), 0);
        await advance(bar, 1);
        assert.deepEqual(await bar.callsOf(SAVE), [{ flags: 3 }]);
        assert.equal(await bar.evaluate(() => document.querySelector(".tabbar").hasPointerCapture(window.__pressedPointer)), false);
        await bar.nextPoll();
        assert.equal(await count(bar, "follow_below"), 1);
        assert.equal(await count(bar, "begin_bar_drag"), 1);
    });
});

test("a window list that arrives after a drag began is neither drawn nor checked", async () => {
    await withBar(barWith([PAD]), async (bar) => {
        await attach(bar, PAD.hwnd);
        const checks = await count(bar, "get_window_rect");
        await bar.reply("list_windows", { defer: true });
        await bar.page.clock.runFor(1200);
        await bar.waitFor(() => window.__standIn.pendingCount("list_windows") === 1);

        await pressGrip(bar);
        await bar.evaluate(([windows]) => window.__standIn.resolve("list_windows", 0, windows), [[PAD, CODE]]);
        await bar.settle();
        assert.deepEqual((await bar.tabs()).map((t) => t.hwnd), [PAD.hwnd]);
        assert.equal(await count(bar, "get_window_rect"), checks);

        // after the drop the next poll draws and checks again
        await bar.page.mouse.up();
        await bar.reply("list_windows", { value: [PAD, CODE] });
        await bar.nextPoll();
        assert.deepEqual((await bar.tabs()).map((t) => t.hwnd), [PAD.hwnd, CODE.hwnd]);
        assert.equal(await count(bar, "get_window_rect"), checks + 1);
    });
});

test("a drag that loses its capture or its release still ends", async () => {
    const cases = [
        {
            // the engine reports the loss with the next pointer event, here a move with the button held
            name: "the capture is lost",
            end: () => document.querySelector(".tabbar").releasePointerCapture(window.__pressedPointer),
            nudge: true,
        },
        { name: "the window loses the focus", end: () => window.dispatchEvent(new Event("blur")) },
        {
            name: "a move arrives with no button held (released outside the window)",
            end: () =>
                document.body.dispatchEvent(
                    new PointerEvent("pointermove", { pointerId: window.__pressedPointer, buttons: 0, bubbles: true }),
                ),
        },
        {
            name: "the capture was refused, and a move arrives with no button held",
            press: () => {
                window.__pressedPointer = 77; // no such pointer: capturing it fails
                document
                    .querySelector(".grip")
                    .dispatchEvent(new PointerEvent("pointerdown", { pointerId: 77, button: 0, buttons: 1, bubbles: true }));
            },
            end: () =>
                document.body.dispatchEvent(new PointerEvent("pointermove", { pointerId: 77, buttons: 0, bubbles: true })),
        },
    ];
    for (const { name, press, end, nudge } of cases) {
        await withBar(barWith([PAD]), async (bar) => {
            await attach(bar, PAD.hwnd);
            await rememberPressedPointer(bar);
            if (press) {
                await bar.evaluate(press);
                await bar.waitForCalls("begin_bar_drag", 1);
            } else {
                await pressGrip(bar);
            }
            // the engine takes the capture with the first move
            await bar.page.mouse.move(12, 14);
            const polls = await count(bar, "list_windows");
            await advance(bar, 1200);
            assert.equal(await count(bar, "list_windows"), polls, `${name}: dragging`);
            const moves = await count(bar, "bar_drag_move");

            await bar.page.mouse.move(14, 14);
            await bar.evaluate(end);
            if (nudge) await bar.page.mouse.move(5, 5);
            await advance(bar, 24);
            assert.equal(await count(bar, "follow_below"), 1, `${name}: followed`);
            await advance(bar, 376);
            assert.equal(await count(bar, SAVE), 1, `${name}: saved`);
            assert.equal(await count(bar, "bar_drag_move"), moves, `${name}: no move after the end`);
            await bar.nextPoll();

            // the release that comes later changes nothing
            await bar.page.mouse.up();
            await advance(bar, 400);
            assert.equal(await count(bar, "follow_below"), 1, name);
            assert.equal(await count(bar, SAVE), 1, name);
        });
    }
});

test("a refused drag start is logged and ends the drag at once", async () => {
    await withBar(barWith([PAD], { begin_bar_drag: { error: "no bar window" } }), async (bar) => {
        await attach(bar, PAD.hwnd);
        const grip = await pressGrip(bar);
        await bar.waitFor(() => window.__standIn.callsOf("log_event").some((args) => args.msg.includes("begin_bar_drag")));
        assert.ok((await bar.logLines()).includes(`ERROR [${LABEL}] begin_bar_drag: no bar window`));
        await bar.page.mouse.move(grip.x + 30, grip.y + 10);
        await advance(bar, 16);
        assert.equal(await count(bar, "bar_drag_move"), 0);
        await bar.nextPoll();
        await bar.page.mouse.up();
        await advance(bar, 400);
        assert.equal(await count(bar, "follow_below"), 0);
        assert.equal(await count(bar, SAVE), 0);
    });
});

test("a burst of resized events folds the bar once, 120 ms after the last, then follows and saves", async () => {
    for (const collapse of [{ value: null }, { error: "fold failed" }]) {
        await withBar(barWith([PAD], { collapse_self: collapse }), async (bar) => {
            await attach(bar, PAD.hwnd);
            for (let i = 0; i < 5; i++) {
                await bar.evaluate((n) => window.__standIn.emit("window:resized", { width: 900 + n, height: 300 }), i);
                if (i < 4) await advance(bar, 50);
            }
            await advance(bar, 119);
            assert.equal(await count(bar, "collapse_self"), 0, "not before 120 ms after the last");
            await advance(bar, 1);
            assert.deepEqual(await bar.callsOf("collapse_self"), [{}]);
            await advance(bar, 24);
            assert.deepEqual(await bar.callsOf("follow_below"), [{ target: PAD.hwnd, sizeMode: "fill", align: "left" }]);
            await advance(bar, 375);
            assert.equal(await count(bar, SAVE), 0);
            await advance(bar, 1);
            await advance(bar, 2000);
            assert.deepEqual(
                [await count(bar, "collapse_self"), await count(bar, "follow_below"), await count(bar, SAVE)],
                [1, 1, 1],
                JSON.stringify(collapse),
            );
        });
    }
});

test("the docking buttons dock, then follow and save; a failure shows its hint only", async () => {
    const cases = [
        ["#dockL", "left"],
        ["#dockT", "full"],
        ["#dockR", "right"],
    ];
    await withBar(barWith([PAD]), async (bar) => {
        await attach(bar, PAD.hwnd);
        for (const [index, [selector, mode]] of cases.entries()) {
            await bar.page.click(selector);
            await bar.waitForCalls("dock_side", index + 1);
            assert.deepEqual((await bar.callsOf("dock_side"))[index], { mode }, selector);
            await advance(bar, 24);
            assert.equal(await count(bar, "follow_below"), index + 1, selector);
            await advance(bar, 400);
            assert.equal(await count(bar, SAVE), index + 1, selector);
        }
        await bar.reply("dock_side", { error: "monitor info failed" });
        const lines = (await bar.logLines()).length;
        await bar.page.click("#dockT");
        await bar.waitFor(() => document.getElementById("hint").textContent === "도킹 오류: monitor info failed");
        await advance(bar, 400);
        assert.equal(await count(bar, "follow_below"), cases.length);
        assert.equal(await count(bar, SAVE), cases.length);
        assert.equal((await bar.logLines()).length, lines, "nothing logged");
    });
});

test("minimise all others keeps nothing back; a failure shows its hint", async () => {
    await withBar(barWith([PAD]), async (bar) => {
        await bar.page.click("#minothers");
        await bar.waitForCalls("minimize_others", 1);
        assert.deepEqual(await bar.callsOf("minimize_others"), [{ keep: [] }]);
        await bar.reply("minimize_others", { error: "enumeration failed" });
        await bar.page.click("#minothers");
        await bar.waitFor(() => document.getElementById("hint").textContent === "최소화 오류: enumeration failed");
    });
});

test("the gear shows and focuses the settings window, or says why not", async () => {
    const cases = [
        {
            name: "present",
            windows: [LABEL, "main", "settings"],
            replies: {},
            hint: "",
            calls: ["plugin:window|show", "plugin:window|set_focus"],
        },
        { name: "missing", windows: [LABEL, "main"], replies: {}, hint: "설정 창을 찾을 수 없습니다.", calls: [] },
        {
            name: "showing fails",
            windows: [LABEL, "settings"],
            replies: { "plugin:window|show": { error: "window is gone" } },
            hint: "설정 열기 오류: window is gone",
            calls: ["plugin:window|show"],
        },
        {
            name: "the window list fails",
            windows: [LABEL, "settings"],
            replies: { "plugin:window|get_all_windows": { error: "no windows" } },
            hint: "설정 열기 오류: no windows",
            calls: [],
        },
    ];
    for (const { name, windows, replies, hint, calls: expected } of cases) {
        // with a window listed, the hint line stays empty unless the gear writes to it
        await withBar(barWith([PAD], replies, { windows }), async (bar) => {
            await bar.page.click("#gear");
            await bar.waitForCalls("plugin:window|get_all_windows", 1);
            await bar.settle();
            await bar.settle();
            assert.equal(await bar.hint(), hint, name);
            const calls = await bar.evaluate(() =>
                window.__standIn.calls.filter(({ command }) => /\|(show|set_focus)$/.test(command)).map(({ command, args }) => [command, args]),
            );
            assert.deepEqual(calls, expected.map((command) => [command, { label: "settings" }]), name);
        });
    }
});

test("minimise and maximise act on the bar's own window; the toggle is followed", async () => {
    await withBar(barWith([PAD]), async (bar) => {
        await attach(bar, PAD.hwnd);
        await bar.page.click("#min");
        await bar.waitForCalls("plugin:window|minimize", 1);
        assert.deepEqual(await bar.callsOf("plugin:window|minimize"), [{ label: LABEL }]);
        await advance(bar, 500);
        assert.equal(await count(bar, "follow_below"), 0, "the attachment is untouched");

        await bar.page.click("#max");
        await bar.waitForCalls("plugin:window|toggle_maximize", 1);
        assert.deepEqual(await bar.callsOf("plugin:window|toggle_maximize"), [{ label: LABEL }]);
        await advance(bar, 24);
        assert.equal(await count(bar, "follow_below"), 1);
    });
});

test("the bar's own moves: each followed, one save 400 ms after the last", async () => {
    await withBar(barWith([PAD]), async (bar) => {
        await attach(bar, PAD.hwnd);
        for (const [index, x] of [10, 20, 30].entries()) {
            if (index > 0) await advance(bar, 100);
            await bar.evaluate((at) => window.__standIn.emit("window:moved", { x: at, y: 0 }), x);
        }
        await advance(bar, 24);
        assert.equal(await count(bar, "follow_below"), 3);
        await advance(bar, 375);
        assert.equal(await count(bar, SAVE), 0);
        await advance(bar, 1);
        assert.deepEqual(await bar.callsOf(SAVE), [{ flags: 3 }]);
    });
});

test("focus changes are logged at most once per 400 ms, with the count skipped", async () => {
    await withBar({ label: LABEL }, async (bar) => {
        const focus = (gained) => bar.evaluate((value) => window.__standIn.emit("window:focus-changed", value), gained);
        await focus(true);
        for (const gained of [false, true, false]) {
            await advance(bar, 100);
            await focus(gained);
        }
        await advance(bar, 100);
        await focus(true);
        await bar.settle();
        const lines = (await bar.logLines()).filter((line) => line.includes("focus"));
        assert.deepEqual(lines, [`DEBUG [${LABEL}] focus gained`, `DEBUG [${LABEL}] focus gained (+3 skipped)`]);
    });
});
