// The bar page in a real engine: attach, follow, detach, close, tab menu and the lost-click log.
import { test } from "node:test";
import assert from "node:assert/strict";

import { jumpItemsFor } from "../../src/bar/tab-menu.js";
import { barsPerFile, windowInfo } from "./support/bar-page.mjs";

const { use: withBar } = barsPerFile();

const REGISTERED = JSON.stringify([
    { id: "u1", name: "Pad", match: "notepad.exe", closeAction: "minimize", sizeMode: "keep", align: "right" },
    { id: "u2", name: "Code", match: "code.exe" },
    { id: "u3", name: "Off", match: "calc.exe", enabled: false, sizeMode: "keep", align: "center" },
]);
const PAD = windowInfo(10, "notepad.exe", "a.txt - Notepad", "C:\\Windows\\notepad.exe");
const CODE = windowInfo(20, "Code.exe", "x.js - proj - Visual Studio Code", "C:\\Code\\Code.exe");
const CALC = windowInfo(30, "calc.exe", "Calculator", "C:\\Windows\\calc.exe");
const PLACED = { x: 0, y: 34, w: 1280, h: 990 };

function barWith(windows, replies = {}, storage = {}) {
    return {
        storage: { "qv.mode": "all", ...storage },
        replies: {
            get_registered: { value: REGISTERED },
            list_windows: { value: windows },
            attach_below: { value: PLACED },
            follow_below: { value: PLACED },
            get_window_rect: { value: PLACED },
            ...replies,
        },
    };
}

const tab = (hwnd) => `#tabs .tab[data-hwnd="${hwnd}"]`;
const classOf = (bar, hwnd) => bar.evaluate((selector) => document.querySelector(selector).className, tab(hwnd));

test("a click attaches with the program's registered options, or the defaults", async () => {
    await withBar(barWith([PAD, CODE, CALC]), async (bar) => {
        const cases = [
            [PAD.hwnd, { target: PAD.hwnd, sizeMode: "keep", align: "right" }, "INFO [main] tab click hwnd=10 label='notepad · a.txt' size=keep"],
            [CODE.hwnd, { target: CODE.hwnd, sizeMode: "fill", align: "left" }, "INFO [main] tab click hwnd=20 label='Code · x.js' size=fill"],
            [CALC.hwnd, { target: CALC.hwnd, sizeMode: "fill", align: "left" }, "INFO [main] tab click hwnd=30 label='calc · Calculator' size=fill"],
        ];
        for (const [index, [hwnd, args, line]] of cases.entries()) {
            await bar.page.click(tab(hwnd));
            await bar.waitForCalls("attach_below", index + 1);
            assert.deepEqual((await bar.callsOf("attach_below"))[index], args);
            assert.ok((await bar.logLines()).includes(line), line);
            await bar.waitFor((selector) => document.querySelector(selector).classList.contains("active"), tab(hwnd));
        }
        const sizes = await bar.evaluate(() =>
            [...document.querySelectorAll("#tabs .tab")].map((node) => [node.className, node.getBoundingClientRect().height]),
        );
        assert.deepEqual(sizes, [
            ["tab", 27],
            ["tab", 27],
            ["tab active", 29],
        ]);
    });
});

test("two bar moves within 24 ms send one follow_below, 24 ms after the first", async () => {
    await withBar(barWith([PAD]), async (bar) => {
        await bar.page.click(tab(PAD.hwnd));
        await bar.waitFor((selector) => document.querySelector(selector).classList.contains("active"), tab(PAD.hwnd));

        const move = (x) => bar.evaluate((at) => window.__standIn.emit("window:moved", { x: at, y: 0 }), x);
        await move(10);
        await bar.page.clock.runFor(10);
        await move(20);
        await bar.page.clock.runFor(13);
        await bar.settle();
        assert.equal((await bar.callsOf("follow_below")).length, 0, "nothing before 24 ms");
        await bar.page.clock.runFor(1);
        await bar.waitForCalls("follow_below", 1);
        await bar.page.clock.runFor(100);
        await bar.settle();
        assert.deepEqual(await bar.callsOf("follow_below"), [{ target: PAD.hwnd, sizeMode: "keep", align: "right" }]);

        // a later move starts the next one
        await move(30);
        await bar.page.clock.runFor(24);
        await bar.waitForCalls("follow_below", 2);
    });
});

test("no follow while nothing is attached", async () => {
    await withBar(barWith([PAD]), async (bar) => {
        await bar.evaluate(() => window.__standIn.emit("window:moved", { x: 1, y: 1 }));
        await bar.page.clock.runFor(100);
        await bar.settle();
        assert.deepEqual(await bar.callsOf("follow_below"), []);
    });
});

test("a window moved by 6 pixels stays attached, by 7 it turns detached and stops following", async () => {
    await withBar(barWith([PAD]), async (bar) => {
        await bar.page.click(tab(PAD.hwnd));
        await bar.waitFor((selector) => document.querySelector(selector).classList.contains("active"), tab(PAD.hwnd));

        await bar.reply("get_window_rect", { value: { ...PLACED, x: PLACED.x + 6, h: PLACED.h - 6 } });
        await bar.nextPoll();
        assert.deepEqual((await bar.callsOf("get_window_rect")).at(-1), { hwnd: PAD.hwnd });
        assert.equal(await classOf(bar, PAD.hwnd), "tab active");

        await bar.reply("get_window_rect", { value: { ...PLACED, y: PLACED.y + 7 } });
        await bar.nextPoll();
        assert.equal(await classOf(bar, PAD.hwnd), "tab active detached");
        const border = await bar.evaluate((selector) => getComputedStyle(document.querySelector(selector)).borderColor, tab(PAD.hwnd));
        assert.equal(border, "rgb(245, 166, 35)");

        const checks = (await bar.callsOf("get_window_rect")).length;
        await bar.evaluate(() => window.__standIn.emit("window:moved", { x: 5, y: 5 }));
        await bar.nextPoll();
        assert.deepEqual(await bar.callsOf("follow_below"), []);
        assert.equal((await bar.callsOf("get_window_rect")).length, checks, "no checks while detached");

        // clicking the tab takes the window back
        await bar.page.click(tab(PAD.hwnd));
        await bar.waitFor((selector) => document.querySelector(selector).className === "tab active", tab(PAD.hwnd));
    });
});

test("out-of-order attach answers: the last success to arrive selects its tab", async () => {
    // the answer of the placement that ended last arrives last: its window is the one on top
    for (const [order, last] of [[[1, 0], PAD], [[0, 1], CODE]]) {
        await withBar(barWith([PAD, CODE], { attach_below: { defer: true } }), async (bar) => {
            await bar.page.click(tab(PAD.hwnd));
            await bar.page.click(tab(CODE.hwnd));
            await bar.waitFor(() => window.__standIn.pendingCount("attach_below") === 2);

            for (const [step, index] of order.entries()) {
                // the first answer leaves one call pending, which is then the only one
                const pending = step === 0 ? index : 0;
                await bar.evaluate(([at, rect]) => window.__standIn.resolve("attach_below", at, rect), [pending, PLACED]);
                await bar.settle();
                assert.equal(await classOf(bar, [PAD, CODE][index].hwnd), "tab active", `answer ${index}`);
            }
            const other = last === PAD ? CODE : PAD;
            assert.equal(await classOf(bar, last.hwnd), "tab active");
            assert.equal(await classOf(bar, other.hwnd), "tab");

            await bar.evaluate(() => window.__standIn.emit("window:moved", { x: 1, y: 1 }));
            await bar.page.clock.runFor(24);
            await bar.waitForCalls("follow_below", 1);
            assert.deepEqual((await bar.callsOf("follow_below")).map((args) => args.target), [last.hwnd]);
        });
    }
});

test("a detachment check whose rectangle was read while a follow ran does not judge the window", async () => {
    const followed = { ...PLACED, x: 300 };
    // the follow's move has shown before the follow answers; or the follow runs while the check is asked
    for (const checkFirst of [false, true]) {
        const replies = { follow_below: { defer: true }, ...(checkFirst ? { get_window_rect: { defer: true } } : {}) };
        await withBar(barWith([PAD], replies), async (bar) => {
            await bar.page.click(tab(PAD.hwnd));
            await bar.waitFor((selector) => document.querySelector(selector).classList.contains("active"), tab(PAD.hwnd));
            if (checkFirst) {
                await bar.nextPoll();
                await bar.waitFor(() => window.__standIn.pendingCount("get_window_rect") === 1);
            }
            await bar.evaluate(() => window.__standIn.emit("window:moved", { x: 300, y: 0 }));
            await bar.page.clock.runFor(24);
            await bar.waitFor(() => window.__standIn.pendingCount("follow_below") === 1);
            if (checkFirst) {
                // the rectangle shows the follow's move while `lastRect` still holds the attach's answer
                await bar.evaluate(([rect]) => window.__standIn.resolve("get_window_rect", 0, rect), [followed]);
                await bar.settle();
                assert.equal(await classOf(bar, PAD.hwnd), "tab active", "check answered while the follow runs");
                await bar.evaluate(([rect]) => window.__standIn.resolve("follow_below", 0, rect), [followed]);
                await bar.settle();
            } else {
                await bar.reply("get_window_rect", { value: followed });
                await bar.nextPoll();
            }
            assert.equal(await classOf(bar, PAD.hwnd), "tab active", checkFirst ? "check first" : "follow first");
        });
    }
});

test("a late follow answer for a window the user has left does not detach the new one", async () => {
    await withBar(barWith([PAD, CODE], { follow_below: { defer: true } }), async (bar) => {
        await bar.page.click(tab(PAD.hwnd));
        await bar.waitFor((selector) => document.querySelector(selector).classList.contains("active"), tab(PAD.hwnd));
        await bar.evaluate(() => window.__standIn.emit("window:moved", { x: 1, y: 1 }));
        await bar.page.clock.runFor(24);
        await bar.waitFor(() => window.__standIn.pendingCount("follow_below") === 1);

        await bar.page.click(tab(CODE.hwnd));
        await bar.waitFor((selector) => document.querySelector(selector).classList.contains("active"), tab(CODE.hwnd));
        // the old window's follow lands far away from where the new one was placed
        await bar.evaluate(([rect]) => window.__standIn.resolve("follow_below", 0, { ...rect, x: 900, w: 300 }), [PLACED]);
        await bar.nextPoll();
        assert.equal(await classOf(bar, CODE.hwnd), "tab active");
    });
});

test("a follow answer that lands after a click on another tab was refused still counts", async () => {
    await withBar(barWith([PAD, CODE], { follow_below: { defer: true } }), async (bar) => {
        await bar.page.click(tab(PAD.hwnd));
        await bar.waitFor((selector) => document.querySelector(selector).classList.contains("active"), tab(PAD.hwnd));
        await bar.evaluate(() => window.__standIn.emit("window:moved", { x: 200, y: 0 }));
        await bar.page.clock.runFor(24);
        await bar.waitFor(() => window.__standIn.pendingCount("follow_below") === 1);

        await bar.reply("attach_below", { error: "Access is denied. (0x80070005)" });
        await bar.page.click(tab(CODE.hwnd));
        await bar.waitFor(() => document.getElementById("hint").textContent.startsWith("⚠"));
        // the bar had moved: the follow put the window in a new place, where it stays
        const followed = { ...PLACED, x: 200 };
        await bar.evaluate(([rect]) => window.__standIn.resolve("follow_below", 0, rect), [followed]);
        await bar.reply("get_window_rect", { value: followed });
        await bar.nextPoll();
        assert.equal(await classOf(bar, PAD.hwnd), "tab active");

        await bar.evaluate(() => window.__standIn.emit("window:moved", { x: 210, y: 0 }));
        await bar.page.clock.runFor(24);
        await bar.waitForCalls("follow_below", 2);
        assert.deepEqual((await bar.callsOf("follow_below"))[1], { target: PAD.hwnd, sizeMode: "keep", align: "right" });
    });
});

test("an earlier click's success that lands after a later click was refused attaches its window", async () => {
    await withBar(barWith([PAD, CODE], { attach_below: { defer: true } }), async (bar) => {
        await bar.page.click(tab(PAD.hwnd));
        await bar.page.click(tab(CODE.hwnd));
        await bar.waitFor(() => window.__standIn.pendingCount("attach_below") === 2);

        await bar.evaluate(() => window.__standIn.reject("attach_below", 1, "Access is denied. (0x80070005)"));
        await bar.settle();
        await bar.evaluate(([rect]) => window.__standIn.resolve("attach_below", 0, rect), [PLACED]);
        await bar.settle();
        assert.equal(await classOf(bar, PAD.hwnd), "tab active");
        assert.equal(await classOf(bar, CODE.hwnd), "tab");

        await bar.evaluate(() => window.__standIn.emit("window:moved", { x: 1, y: 1 }));
        await bar.page.clock.runFor(24);
        await bar.waitForCalls("follow_below", 1);
        assert.deepEqual(await bar.callsOf("follow_below"), [{ target: PAD.hwnd, sizeMode: "keep", align: "right" }]);
    });
});

test("an older click's failure that lands after a newer click's success shows no hint", async () => {
    await withBar(barWith([PAD, CODE], { attach_below: { defer: true } }), async (bar) => {
        await bar.page.click(tab(PAD.hwnd));
        await bar.page.click(tab(CODE.hwnd));
        await bar.waitFor(() => window.__standIn.pendingCount("attach_below") === 2);

        await bar.evaluate(([rect]) => window.__standIn.resolve("attach_below", 1, rect), [PLACED]);
        await bar.settle();
        await bar.evaluate(() => window.__standIn.reject("attach_below", 0, "The window is gone (0x80070578)"));
        await bar.settle();
        assert.ok((await bar.logLines()).includes("ERROR [main] attach_below failed hwnd=10: The window is gone (0x80070578)"));
        assert.equal(await bar.hint(), "");
        assert.equal(await classOf(bar, CODE.hwnd), "tab active");
    });
});

test("a rectangle asked for before the latest attach detaches nothing", async () => {
    // the window the user attached since: another one, or the same one taken back below the bar
    for (const [name, next] of [["another window", CODE], ["the same window", PAD]]) {
        await withBar(barWith([PAD, CODE], { get_window_rect: { defer: true } }), async (bar) => {
            await bar.page.click(tab(PAD.hwnd));
            await bar.waitFor((selector) => document.querySelector(selector).classList.contains("active"), tab(PAD.hwnd));
            await bar.nextPoll();
            await bar.waitFor(() => window.__standIn.pendingCount("get_window_rect") === 1);

            await bar.page.click(tab(next.hwnd));
            await bar.waitForCalls("attach_below", 2);
            await bar.settle();
            // the rectangle of the window as it was before that attach, far from where the bar put it
            await bar.evaluate(([rect]) => window.__standIn.resolve("get_window_rect", 0, rect), [{ ...PLACED, x: 700 }]);
            await bar.settle();
            assert.equal(await classOf(bar, next.hwnd), "tab active", name);
        });
    }
});

test("a failed attach keeps the attached window and shows the hint", async () => {
    await withBar(barWith([PAD, CODE, CALC]), async (bar) => {
        await bar.evaluate(() =>
            window.__standIn.reply("attach_below", {
                fn: ({ target }) =>
                    target === 20
                        ? { error: "Access is denied. (0x80070005)" }
                        : target === 30
                          ? { error: "The window is gone (0x80070578)" }
                          : { value: { x: 0, y: 34, w: 1280, h: 990 } },
            }),
        );
        await bar.page.click(tab(PAD.hwnd));
        await bar.waitFor((selector) => document.querySelector(selector).classList.contains("active"), tab(PAD.hwnd));

        const cases = [
            [CODE.hwnd, "⚠ 관리자 권한으로 실행된 창이라 제어 불가 — ⚙ 설정 → '관리자 권한으로 재실행'", "ERROR [main] attach_below failed hwnd=20: Access is denied. (0x80070005)"],
            [CALC.hwnd, "배치 오류: The window is gone (0x80070578)", "ERROR [main] attach_below failed hwnd=30: The window is gone (0x80070578)"],
        ];
        for (const [hwnd, hint, line] of cases) {
            await bar.page.click(tab(hwnd));
            await bar.waitFor(([text]) => document.getElementById("hint").textContent === text, [hint]);
            assert.ok((await bar.logLines()).includes(line), line);
            assert.equal(await classOf(bar, PAD.hwnd), "tab active");
            assert.equal(await classOf(bar, hwnd), "tab");
        }

        await bar.evaluate(() => window.__standIn.emit("window:moved", { x: 1, y: 1 }));
        await bar.page.clock.runFor(24);
        await bar.waitForCalls("follow_below", 1);
        assert.deepEqual(await bar.callsOf("follow_below"), [{ target: PAD.hwnd, sizeMode: "keep", align: "right" }]);
        // the next draw replaces the hint
        await bar.nextPoll();
        assert.equal(await bar.hint(), "");
    });
});

test("the close mark of the attached tab clears the selection before the close request", async () => {
    await withBar(barWith([PAD, CODE], { close_window: { defer: true }, minimize_window: { value: null } }), async (bar) => {
        await bar.page.click(tab(CODE.hwnd));
        await bar.waitFor((selector) => document.querySelector(selector).classList.contains("active"), tab(CODE.hwnd));
        const attaches = (await bar.callsOf("attach_below")).length;

        await bar.page.hover(tab(CODE.hwnd));
        await bar.page.click(`${tab(CODE.hwnd)} .tclose`);
        await bar.waitFor(() => window.__standIn.pendingCount("close_window") === 1);
        // the tab went at once, no attach from the same click, and no follow for the closing window
        assert.deepEqual((await bar.tabs()).map((t) => t.hwnd), [PAD.hwnd]);
        assert.equal((await bar.callsOf("attach_below")).length, attaches);
        assert.deepEqual(await bar.callsOf("close_window"), [{ hwnd: CODE.hwnd }]);
        assert.ok((await bar.logLines()).includes("INFO [main] close click hwnd=20 action=close proc=Code.exe"));
        await bar.evaluate(() => window.__standIn.emit("window:moved", { x: 1, y: 1 }));
        await bar.page.clock.runFor(50);
        await bar.settle();
        assert.deepEqual(await bar.callsOf("follow_below"), []);
        await bar.evaluate(() => window.__standIn.resolve("close_window", 0, null));
        // the window stayed open (it asks to save): it comes back as a new tab at the end
        await bar.nextPoll();
        assert.deepEqual((await bar.tabs()).map((t) => [t.hwnd, t.className]), [
            [PAD.hwnd, "tab"],
            [CODE.hwnd, "tab"],
        ]);

        // a program registered to minimise is minimised; its still listed window comes back at the end
        await bar.page.hover(tab(PAD.hwnd));
        await bar.page.click(`${tab(PAD.hwnd)} .tclose`);
        await bar.waitForCalls("minimize_window", 1);
        assert.deepEqual(await bar.callsOf("minimize_window"), [{ hwnd: PAD.hwnd }]);
        assert.deepEqual((await bar.tabs()).map((t) => t.hwnd), [CODE.hwnd]);
        assert.ok((await bar.logLines()).includes("INFO [main] close click hwnd=10 action=minimize proc=notepad.exe"));
        await bar.nextPoll();
        assert.deepEqual((await bar.tabs()).map((t) => t.hwnd), [CODE.hwnd, PAD.hwnd]);
    });
});

test("a refused close shows its hint and logs the failure", async () => {
    const cases = [
        ["거부됨 (0x80070005)", "⚠ 관리자 권한으로 실행된 창이라 제어 불가 — ⚙ 설정 → '관리자 권한으로 재실행'"],
        ["Invalid window handle. (0x80070578)", "닫기 오류: Invalid window handle. (0x80070578)"],
    ];
    for (const [error, hint] of cases) {
        // windows only: the hint line is the only other thing shown
        await withBar(barWith([CODE, CALC], { close_window: { error } }), async (bar) => {
            await bar.page.hover(tab(CODE.hwnd));
            await bar.page.click(`${tab(CODE.hwnd)} .tclose`);
            await bar.waitFor(([text]) => document.getElementById("hint").textContent === text, [hint]);
            assert.ok((await bar.logLines()).includes(`ERROR [main] close action failed hwnd=20: ${error}`));
        });
    }
});

test("the selected window's disappearance clears the selection", async () => {
    await withBar(barWith([PAD, CODE]), async (bar) => {
        await bar.page.click(tab(PAD.hwnd));
        await bar.waitFor((selector) => document.querySelector(selector).classList.contains("active"), tab(PAD.hwnd));
        await bar.reply("list_windows", { value: [CODE] });
        const checks = (await bar.callsOf("get_window_rect")).length;
        await bar.nextPoll();
        assert.equal((await bar.callsOf("get_window_rect")).length, checks, "no check for the gone window");
        await bar.evaluate(() => window.__standIn.emit("window:moved", { x: 1, y: 1 }));
        await bar.page.clock.runFor(50);
        await bar.settle();
        assert.deepEqual(await bar.callsOf("follow_below"), []);

        // it returns as a new, unselected tab
        await bar.reply("list_windows", { value: [PAD, CODE] });
        await bar.nextPoll();
        assert.deepEqual((await bar.tabs()).map((t) => [t.hwnd, t.className]), [
            [CODE.hwnd, "tab"],
            [PAD.hwnd, "tab"],
        ]);
    });
});

test("a right click opens the tab menu with the program's items", async () => {
    const noPath = { ...CALC, hwnd: 31, path: "", process: "" };
    await withBar(barWith([CODE, noPath], { show_tab_menu: { value: null } }), async (bar) => {
        await bar.page.click(tab(CODE.hwnd), { button: "right" });
        await bar.page.click(tab(noPath.hwnd), { button: "right" });
        await bar.waitForCalls("show_tab_menu", 2);
        assert.deepEqual(await bar.callsOf("show_tab_menu"), [
            { path: CODE.path, items: jumpItemsFor("Code.exe") },
            { path: "", items: jumpItemsFor("") },
        ]);
        assert.equal((await bar.callsOf("attach_below")).length, 0);

        await bar.reply("show_tab_menu", { error: "menu failed" });
        await bar.page.click(tab(CODE.hwnd), { button: "right" });
        await bar.waitFor(() => document.getElementById("hint").textContent === "메뉴 오류: menu failed");
    });
});

test("a press and release on a tab without a click logs one lost-click line", async () => {
    await withBar(barWith([PAD, CODE]), async (bar) => {
        const pointer = (type, selector) =>
            bar.evaluate(
                ([kind, target]) =>
                    document
                        .querySelector(target)
                        .dispatchEvent(new PointerEvent(kind, { bubbles: true, button: 0, isPrimary: true, pointerId: 1 })),
                [type, selector],
            );
        const lost = async () => (await bar.logLines()).filter((line) => line.includes("LOST"));

        // released elsewhere: a drag away, not a lost click
        await pointer("pointerdown", `${tab(PAD.hwnd)} .lbl`);
        await pointer("pointerup", ".tabbar");
        await pointer("pointerdown", tab(PAD.hwnd));
        await pointer("pointerup", tab(CODE.hwnd));
        await bar.page.clock.runFor(10);
        await bar.settle();
        assert.deepEqual(await lost(), []);

        // pressed, one poll drew the strip, released on the same tab, and no click came
        await pointer("pointerdown", tab(PAD.hwnd));
        await bar.nextPoll();
        await pointer("pointerup", `${tab(PAD.hwnd)} .lbl`);
        await bar.page.clock.runFor(0);
        await bar.waitFor(() => window.__standIn.callsOf("log_event").some((args) => args.msg.includes("LOST")));
        assert.deepEqual(await lost(), ["WARN [main] tab click LOST hwnd=10 rendersDuring=1 age=1200ms"]);

        // a press on the close mark starts no record; a real click is no loss
        await pointer("pointerdown", `${tab(CODE.hwnd)} .tclose`);
        await pointer("pointerup", `${tab(CODE.hwnd)} .tclose`);
        await bar.page.click(tab(CODE.hwnd));
        await bar.page.clock.runFor(10);
        await bar.settle();
        assert.equal((await lost()).length, 1);
    });
});
