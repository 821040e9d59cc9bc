// The bar page in a real engine: layout, drawing in place, icons, hints, themes, mode and registered list.
import { test } from "node:test";
import assert from "node:assert/strict";

import { DEFAULT_REG_TEXT } from "../../src/bar/registered-list.js";
import { THEMES } from "../../src/shared/themes.js";
import { barsPerFile, windowInfo } from "./support/bar-page.mjs";

const { use: withBar } = barsPerFile();

const NOTEPAD = "C:\\Windows\\notepad.exe";
const CODE = "C:\\Programs\\Code\\Code.exe";


test("the strip is 36px high and tabs have their sizes", async () => {
    const windows = [
        windowInfo(11, "notepad.exe", "a.txt - Notepad", NOTEPAD),
        windowInfo(12, "notepad.exe", `${"very long file name ".repeat(6)}.txt - Notepad`, NOTEPAD),
    ];
    await withBar({ replies: { list_windows: { value: windows } } }, async (bar) => {
        const layout = await bar.evaluate(() => {
            const box = (node) => node.getBoundingClientRect().toJSON();
            const [short, long] = document.querySelectorAll("#tabs .tab");
            const longLabel = long.querySelector(".lbl");
            return {
                bar: box(document.querySelector(".tabbar")),
                strip: box(document.getElementById("tabs")),
                mode: box(document.getElementById("mode")),
                short: box(short),
                long: box(long),
                icon: box(short.querySelector(".ico")),
                close: box(short.querySelector(".tclose")),
                labelCut: longLabel.scrollWidth > longLabel.clientWidth,
                labelOverflow: getComputedStyle(longLabel).textOverflow,
                line: getComputedStyle(document.querySelector(".tabbar"), "::after").height,
            };
        });
        assert.equal(layout.bar.top, 0);
        assert.equal(layout.bar.height, 36);
        assert.equal(layout.bar.width, 900);
        assert.equal(layout.line, "2px");
        // content in the top 32px: the strip, tabs centred within it
        assert.equal(layout.strip.height, 32);
        assert.equal(layout.short.height, 27);
        assert.equal(layout.short.top, (32 - 27) / 2);
        assert.equal(layout.short.left, layout.strip.left + 4);
        assert.equal(layout.long.left - layout.short.right, 3);
        assert.equal(layout.long.width, 180);
        assert.ok(layout.labelCut, "the long label is cut");
        assert.equal(layout.labelOverflow, "ellipsis");
        assert.deepEqual([layout.icon.width, layout.icon.height], [14, 14]);
        assert.deepEqual([layout.close.width, layout.close.height], [15, 15]);
        assert.equal(layout.mode.width, 30);
        assert.equal(layout.mode.height, 32);
    });
});

test("many tabs scroll sideways with the wheel and show no scroll bar", async () => {
    const windows = Array.from({ length: 16 }, (_, i) => windowInfo(100 + i, "notepad.exe", `f${i} - Notepad`));
    await withBar({ replies: { list_windows: { value: windows } } }, async (bar) => {
        const before = await bar.evaluate(() => {
            const strip = document.getElementById("tabs");
            return {
                scrollWidth: strip.scrollWidth,
                clientWidth: strip.clientWidth,
                clientHeight: strip.clientHeight,
                offsetHeight: strip.offsetHeight,
                scrollLeft: strip.scrollLeft,
                cutLabels: [...strip.querySelectorAll(".lbl")].filter((label) => label.scrollWidth > label.clientWidth)
                    .length,
            };
        });
        assert.ok(before.scrollWidth > before.clientWidth, "the tabs overflow the strip");
        assert.equal(before.clientHeight, before.offsetHeight, "no scroll bar takes room");
        assert.equal(before.cutLabels, 0, "tabs keep their width instead of shrinking");
        assert.equal(before.scrollLeft, 0);

        // what became of each wheel event: vertical or not, and whether the page consumed it
        await bar.evaluate(() => {
            window.__wheels = [];
            window.addEventListener("wheel", (event) => window.__wheels.push([event.deltaY !== 0, event.defaultPrevented]));
        });
        await bar.page.mouse.move(300, 16);
        await bar.page.mouse.wheel(0, 120);
        const scrolled = await bar.waitFor(() => document.getElementById("tabs").scrollLeft);
        assert.equal(scrolled, 120);
        assert.equal(await bar.evaluate(() => window.scrollY), 0);
        await bar.page.mouse.wheel(40, 0);
        await bar.waitFor(() => window.__wheels.length === 2);
        assert.deepEqual(await bar.evaluate(() => window.__wheels), [
            [true, true],
            [false, false],
        ]);
    });
});

test("tabs are updated in place: same elements, order kept, new ones at the end", async () => {
    const first = [
        windowInfo(1, "notepad.exe", "a.txt - Notepad", NOTEPAD),
        windowInfo(2, "Code.exe", "x.js - proj - Visual Studio Code", CODE),
        windowInfo(3, "notepad.exe", "b.txt - Notepad", NOTEPAD),
    ];
    await withBar({ replies: { list_windows: { value: first } } }, async (bar) => {
        assert.deepEqual(
            (await bar.tabs()).map((tab) => [tab.hwnd, tab.label]),
            [
                [1, "Notepad · a.txt"],
                [2, "VS Code · proj"],
                [3, "Notepad · b.txt"],
            ],
        );
        await bar.evaluate(() => {
            window.__kept = new Map([...document.querySelectorAll("#tabs .tab")].map((n) => [n.dataset.hwnd, n]));
        });

        // window 2 came to the front and changed its title, 1 closed, 4 opened
        await bar.reply("list_windows", {
            value: [
                windowInfo(2, "Code.exe", "y.js - other - Visual Studio Code", CODE),
                windowInfo(4, "notepad.exe", "c.txt - Notepad", NOTEPAD),
                windowInfo(3, "notepad.exe", "b.txt - Notepad", NOTEPAD),
            ],
        });
        await bar.nextPoll();

        assert.deepEqual(
            (await bar.tabs()).map((tab) => [tab.hwnd, tab.label]),
            [
                [2, "VS Code · other"],
                [3, "Notepad · b.txt"],
                [4, "Notepad · c.txt"],
            ],
        );
        const identity = await bar.evaluate(() => {
            const nodes = [...document.querySelectorAll("#tabs .tab")];
            return {
                same2: nodes[0] === window.__kept.get("2"),
                same3: nodes[1] === window.__kept.get("3"),
                gone1: !window.__kept.get("1").isConnected,
                title2: nodes[0].title,
            };
        });
        assert.deepEqual(identity, { same2: true, same3: true, gone1: true, title2: "VS Code · other" });
    });
});

test("a title with markup shows literally", async () => {
    const title = '<img src=x onerror="window.__injected=1"><b>bold</b> & co - Notepad';
    await withBar({ replies: { list_windows: { value: [windowInfo(5, "notepad.exe", title, NOTEPAD)] } } }, async (bar) => {
        const shown = await bar.evaluate(() => {
            const tab = document.querySelector("#tabs .tab");
            const label = tab.querySelector(".lbl");
            return {
                text: label.textContent,
                elements: label.children.length,
                tooltip: tab.title,
                images: document.querySelectorAll("#tabs img").length,
                injected: window.__injected ?? null,
            };
        });
        const expected = 'Notepad · <img src=x onerror="window.__injected=1"><b>bold</b> & co';
        assert.deepEqual(shown, { text: expected, elements: 0, tooltip: expected, images: 0, injected: null });
    });
});

test("icons are fetched once per path; a null answer keeps the placeholder for good", async () => {
    const png = "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==";
    const windows = [
        windowInfo(1, "notepad.exe", "a - Notepad", NOTEPAD),
        windowInfo(2, "notepad.exe", "b - Notepad", NOTEPAD),
        windowInfo(3, "Code.exe", "c - d - Visual Studio Code", CODE),
        windowInfo(4, "chrome.exe", "page - Google Chrome", ""),
    ];
    const replies = {
        list_windows: { value: windows },
        get_icon: { defer: true },
    };
    await withBar({ replies }, async (bar) => {
        await bar.waitFor(() => window.__standIn.pendingCount("get_icon") === 2);
        assert.deepEqual(await bar.callsOf("get_icon"), [{ path: NOTEPAD }, { path: CODE }]);

        await bar.evaluate(([value]) => window.__standIn.resolve("get_icon", 0, value), [png]);
        await bar.evaluate(() => window.__standIn.resolve("get_icon", 0, null));
        await bar.settle();
        await bar.evaluate(() => {
            window.__firstIcons = [...document.querySelectorAll("#tabs img")];
        });
        await bar.nextPoll();
        await bar.nextPoll();

        assert.equal((await bar.callsOf("get_icon")).length, 2, "no request repeated");
        const icons = await bar.evaluate(() =>
            [...document.querySelectorAll("#tabs .tab")].map((tab) => {
                const icon = tab.firstElementChild;
                return [icon.tagName, icon.className, icon.getAttribute("src"), icon.getBoundingClientRect().width];
            }),
        );
        assert.deepEqual(icons, [
            ["IMG", "ico", png, 14],
            ["IMG", "ico", png, 14],
            ["SPAN", "ico", null, 14],
            ["SPAN", "ico", null, 14],
        ]);
        const kept = await bar.evaluate(() =>
            [...document.querySelectorAll("#tabs img")].map((image, index) => image === window.__firstIcons[index]),
        );
        assert.deepEqual(kept, [true, true], "an icon whose source stays is not made again");
    });
});

test("a failed icon request is asked again at the next draw", async () => {
    const replies = {
        list_windows: { value: [windowInfo(1, "notepad.exe", "a - Notepad", NOTEPAD)] },
        get_icon: { error: "icon failed" },
    };
    await withBar({ replies }, async (bar) => {
        await bar.waitForCalls("get_icon", 1);
        await bar.nextPoll();
        await bar.waitForCalls("get_icon", 2);
    });
});

test("hints: the empty state of each mode, and a failed list keeps the tabs", async () => {
    await withBar({}, async (bar) => {
        assert.equal(await bar.hint(), "등록된 프로그램의 실행 창이 없습니다. (≡ 버튼으로 전체 모드 전환 가능)");
        const hintBox = await bar.evaluate(() => document.getElementById("hint").getBoundingClientRect().toJSON());
        assert.equal(hintBox.top, 36);
        assert.equal(hintBox.width, 900);

        await bar.page.click("#mode");
        await bar.settle();
        assert.equal(await bar.hint(), "표시할 창이 없습니다.");

        await bar.reply("list_windows", { value: [windowInfo(9, "calc.exe", "Calculator")] });
        await bar.nextPoll();
        assert.equal(await bar.hint(), "");
        assert.equal(await bar.evaluate(() => getComputedStyle(document.getElementById("hint")).display), "none");

        await bar.reply("list_windows", { error: "enumeration broke" });
        await bar.nextPoll();
        assert.equal(await bar.hint(), "창 조회 오류: enumeration broke");
        assert.deepEqual(await bar.tabs(), [{ hwnd: 9, label: "calc · Calculator", className: "tab" }]);
    });
});

test("the mode button switches the mode, stores it and polls at once", async () => {
    const windows = [windowInfo(1, "notepad.exe", "a - Notepad", NOTEPAD), windowInfo(2, "calc.exe", "Calculator")];
    await withBar({ replies: { list_windows: { value: windows } } }, async (bar) => {
        const look = () =>
            bar.evaluate(() => {
                const button = document.getElementById("mode");
                return [button.textContent, button.title, button.classList.contains("all"), localStorage.getItem("qv.mode")];
            });
        assert.deepEqual(await look(), ["★", "감지 모드: 등록된 프로그램만 (클릭 → 전체)", false, null]);
        assert.deepEqual((await bar.tabs()).map((tab) => tab.hwnd), [1]);

        const polls = (await bar.callsOf("list_windows")).length;
        await bar.page.click("#mode");
        await bar.waitForCalls("list_windows", polls + 1);
        await bar.settle();
        assert.deepEqual(await look(), ["≡", "감지 모드: 전체 창 (클릭 → 등록만)", true, "all"]);
        assert.deepEqual((await bar.tabs()).map((tab) => [tab.hwnd, tab.label]), [
            [1, "notepad · a"],
            [2, "calc · Calculator"],
        ]);
        const accent = await bar.evaluate(() => getComputedStyle(document.getElementById("mode")).color);
        assert.equal(accent, "rgb(76, 139, 245)");

        await bar.page.click("#mode");
        await bar.waitForCalls("list_windows", polls + 2);
        await bar.settle();
        assert.deepEqual(await look(), ["★", "감지 모드: 등록된 프로그램만 (클릭 → 전체)", false, "registered"]);

        // another bar switched the mode: this one follows at its next poll
        await bar.evaluate(() => localStorage.setItem("qv.mode", "all"));
        await bar.nextPoll();
        assert.equal((await look())[0], "≡");
        assert.equal((await bar.tabs()).length, 2);
    });
});

test("themes: slate by default, sky for main in the random mode, changes at the next poll", async () => {
    const windows = [windowInfo(1, "notepad.exe", "a - Notepad", NOTEPAD)];
    const colours = (bar) =>
        bar.evaluate(() => {
            const tab = document.querySelector("#tabs .tab");
            return {
                bar: getComputedStyle(document.querySelector(".tabbar")).backgroundColor,
                tab: getComputedStyle(tab).backgroundColor,
                weight: getComputedStyle(tab.querySelector(".lbl")).fontWeight,
                modeWeight: getComputedStyle(document.getElementById("mode")).fontWeight,
            };
        });
    const rgb = (hex) => `rgb(${[1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16)).join(", ")})`;
    const slate = THEMES.find((theme) => theme.id === "slate");
    const sky = THEMES.find((theme) => theme.id === "sky");
    const mint = THEMES.find((theme) => theme.id === "mint");

    await withBar({ replies: { list_windows: { value: windows } } }, async (bar) => {
        assert.deepEqual(await colours(bar), { bar: rgb(slate.bar), tab: rgb(slate.hi), weight: "500", modeWeight: "400" });
        await bar.evaluate(() => {
            localStorage.setItem("qv.theme", "mint");
            localStorage.setItem("qv.weight", "700");
        });
        await bar.nextPoll();
        assert.deepEqual(await colours(bar), { bar: rgb(mint.bar), tab: rgb(mint.hi), weight: "700", modeWeight: "400" });
    });

    const storage = { "qv.themeMode": "random", "qv.theme": "mint" };
    await withBar({ label: "main", storage, replies: { list_windows: { value: windows } } }, async (bar) => {
        assert.deepEqual(await colours(bar), { bar: rgb(sky.bar), tab: rgb(sky.hi), weight: "500", modeWeight: "400" });
    });
});

test("hydration: a first start writes the defaults to the file and the cache", async () => {
    // in the "all" mode no poll reads the cache, so only the hydration can have filled it
    await withBar({ storage: { "qv.mode": "all" } }, async (bar) => {
        assert.deepEqual(await bar.callsOf("set_registered"), [{ data: DEFAULT_REG_TEXT }]);
        assert.equal(await bar.evaluate(() => localStorage.getItem("qv.registered")), DEFAULT_REG_TEXT);
    });
});

test("hydration: a cache from before is carried into an empty file unchanged", async () => {
    const cached = '[{"id":"u1","name":"Pad","match":"notepad.exe","sizeMode":"keep"}]';
    await withBar({ storage: { "qv.registered": cached } }, async (bar) => {
        assert.deepEqual(await bar.callsOf("set_registered"), [{ data: cached }]);
    });
});

test("a file too large for web storage is logged, left alone, and the page goes on", async () => {
    const label = "bar-k2x9";
    const replies = { get_registered: { defer: true }, list_windows: { value: [windowInfo(1, "notepad.exe", "a - Notepad", NOTEPAD)] } };
    await withBar({ label, replies, untilPolling: false }, async (bar) => {
        await bar.waitFor(() => window.__standIn.pendingCount("get_registered") === 1);
        // some 12 MB of registrations, more than web storage takes
        const answerHuge = () =>
            bar.evaluate(() => {
                const rows = Array.from({ length: 12000 }, (_, i) => ({ id: `u${i}`, name: "x".repeat(1000), match: `none${i}` }));
                window.__standIn.resolve("get_registered", 0, JSON.stringify(rows));
            });
        const notCached = async () =>
            (await bar.logLines()).filter((line) => line.startsWith(`ERROR [${label}] registered list not cached: `)).length;
        await answerHuge();
        await bar.waitForCalls("list_windows", 1);
        await bar.settle();
        assert.equal(await notCached(), 1);
        assert.deepEqual(await bar.callsOf("set_registered"), [], "the file stays the store of record");
        assert.equal(await bar.evaluate(() => window.__standIn.listenerCount("registered-changed")), 1);
        await bar.nextPoll();

        // the same when the settings page announces a change
        await bar.evaluate(() => window.__standIn.emit("registered-changed"));
        await bar.waitFor(() => window.__standIn.pendingCount("get_registered") === 1);
        await answerHuge();
        await bar.settle();
        assert.equal(await notCached(), 2);
        const lines = await bar.logLines();
        assert.ok(!lines.some((line) => line.includes("unhandledrejection")));
        // web storage works; it refused that size, and says so
        assert.ok(!lines.some((line) => line.includes("does not keep")), lines.join("\n"));
        assert.ok(lines.some((line) => line.includes("registered list not cached: too large for web storage (")));
    });
});

// Web storage as the engine's behaves on a data folder it cannot write: it takes every value and drops
// them all soon after (here when the test says).
function storageThatDrops() {
    const values = new Map(Object.entries({ ...localStorage }));
    const storage = {
        getItem: (key) => (values.has(key) ? values.get(key) : null),
        setItem: (key, value) => void values.set(key, String(value)),
        removeItem: (key) => void values.delete(key),
    };
    Object.defineProperty(window, "localStorage", { configurable: true, get: () => storage });
    window.__dropStorage = () => values.clear();
}

test("web storage that drops what it is given: the file's list and the mode stay, and one line says so", async () => {
    const windows = [windowInfo(1, "mine.exe", "Main - Mine"), windowInfo(2, "other.exe", "Other")];
    const replies = { get_registered: { value: '[{"id":"u1","name":"Mine","match":"MINE"}]' }, list_windows: { value: windows } };
    await withBar({ replies, initScript: storageThatDrops }, async (bar) => {
        const shown = async () => (await bar.tabs()).map((tab) => [tab.hwnd, tab.label]);
        const mine = [[1, "Mine · Main"]];
        assert.deepEqual(await shown(), mine);
        await bar.evaluate(() => window.__dropStorage());
        await bar.nextPoll();
        assert.deepEqual(await shown(), mine, "the file's list, not the defaults");

        await bar.page.click("#mode");
        await bar.waitFor(() => document.querySelectorAll("#tabs .tab").length === 2);
        await bar.evaluate(() => window.__dropStorage());
        await bar.nextPoll();
        assert.deepEqual(await shown(), [[1, "mine · Main"], [2, "other · Other"]]);
        assert.equal(await bar.evaluate(() => document.getElementById("mode").textContent), "≡");
        await bar.page.click("#mode");
        await bar.waitFor(() => document.querySelectorAll("#tabs .tab").length === 1);
        assert.deepEqual(await shown(), mine);

        const lines = (await bar.logLines()).filter((line) => line.includes("web storage"));
        assert.deepEqual(lines, [
            "WARN [main] web storage does not keep what it is given (qv.registered); the bar goes on with its own copy",
        ]);
    });
});

test("a file holding [] shows no tabs, and the defaults do not come back", async () => {
    const replies = {
        get_registered: { value: "[]" },
        list_windows: { value: [windowInfo(1, "notepad.exe", "a - Notepad", NOTEPAD)] },
    };
    await withBar({ storage: { "qv.registered": DEFAULT_REG_TEXT }, replies }, async (bar) => {
        await bar.nextPoll();
        assert.deepEqual(await bar.tabs(), []);
        assert.deepEqual(await bar.callsOf("set_registered"), []);
        assert.equal(await bar.evaluate(() => localStorage.getItem("qv.registered")), "[]");
    });
});

test("registered-changed re-reads the file; the next poll uses it", async () => {
    const windows = [windowInfo(1, "notepad.exe", "a - Notepad", NOTEPAD), windowInfo(2, "mine.exe", "Main - Mine")];
    const replies = { get_registered: { value: DEFAULT_REG_TEXT }, list_windows: { value: windows } };
    await withBar({ replies }, async (bar) => {
        assert.deepEqual((await bar.tabs()).map((tab) => tab.hwnd), [1]);
        const changed = '[{"id":"u1","name":"Mine","match":"MINE"}]';
        await bar.reply("get_registered", { value: changed });
        await bar.evaluate(() => window.__standIn.emit("registered-changed"));
        await bar.waitFor(([text]) => localStorage.getItem("qv.registered") === text, [changed]);
        await bar.nextPoll();
        assert.deepEqual((await bar.tabs()).map((tab) => [tab.hwnd, tab.label]), [[2, "Mine · Main"]]);

        // an empty answer or a failure leaves the cache alone
        for (const reply of [{ value: "" }, { error: "unreadable" }]) {
            await bar.reply("get_registered", reply);
            const reads = (await bar.callsOf("get_registered")).length;
            await bar.evaluate(() => window.__standIn.emit("registered-changed"));
            await bar.waitForCalls("get_registered", reads + 1);
            await bar.settle();
            assert.equal(await bar.evaluate(() => localStorage.getItem("qv.registered")), changed);
        }
    });
});

// Counts the texts the page reads as JSON that hold registrations: the cache's text, read as a list.
function countListReads() {
    const parse = JSON.parse;
    window.__listReads = 0;
    JSON.parse = function (text, ...rest) {
        if (typeof text === "string" && text.includes('"match"')) window.__listReads += 1;
        return parse.call(this, text, ...rest);
    };
}

test("the registered list is read once per change of its text, not at every poll or click", async () => {
    const windows = [windowInfo(1, "notepad.exe", "a - Notepad", NOTEPAD), windowInfo(2, "mine.exe", "Main - Mine")];
    const placed = { x: 0, y: 36, w: 900, h: 600 };
    const replies = { list_windows: { value: windows }, attach_below: { value: placed }, get_window_rect: { value: placed } };
    await withBar({ replies, initScript: countListReads }, async (bar) => {
        const reads = () => bar.evaluate(() => window.__listReads);
        const before = await reads();
        await bar.nextPoll();
        await bar.nextPoll();
        await bar.page.click('#tabs .tab[data-hwnd="1"] .lbl');
        await bar.waitForCalls("attach_below", 1);
        await bar.nextPoll();
        assert.equal(await reads(), before, "the same text is not read again");

        // another page's write is read at the next poll, once
        await bar.evaluate(() => localStorage.setItem("qv.registered", '[{"id":"u1","name":"Mine","match":"MINE"}]'));
        await bar.nextPoll();
        await bar.nextPoll();
        assert.equal(await reads(), before + 1);
        assert.deepEqual((await bar.tabs()).map((tab) => [tab.hwnd, tab.label]), [[2, "Mine · Main"]]);
    });
});

// Every poll of an idle desktop answers the same list; a DOM write would make the engine restyle and
// repaint the bar for nothing, three bars at a time.
test("a poll whose list is unchanged writes nothing to the page", async () => {
    const png = "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==";
    const placed = { x: 0, y: 36, w: 900, h: 600 };
    const windows = [
        windowInfo(1, "notepad.exe", "a - Notepad", NOTEPAD),
        windowInfo(2, "Code.exe", "c - d - Visual Studio Code", CODE),
        windowInfo(3, "chrome.exe", "page - Google Chrome", ""),
    ];
    const cases = [
        { name: "registered mode, an attached tab, icons", storage: {}, windows, attach: 1 },
        {
            name: "all mode, random theme, a set weight",
            storage: { "qv.mode": "all", "qv.themeMode": "random", "qv.weight": "700" },
            windows,
        },
        { name: "no windows: the empty hint", storage: {}, windows: [] },
    ];
    for (const { name, storage, windows: listed, attach } of cases) {
        const replies = {
            list_windows: { value: listed },
            get_icon: { value: png },
            attach_below: { value: placed },
            get_window_rect: { value: placed },
        };
        await withBar({ storage, replies }, async (bar) => {
            if (attach) {
                await bar.page.click(`#tabs .tab[data-hwnd="${attach}"] .lbl`);
                await bar.waitForCalls("attach_below", 1);
                await bar.settle();
            }
            await bar.nextPoll();
            await bar.evaluate(() => {
                window.__mutations = [];
                new MutationObserver((records) => window.__mutations.push(...records)).observe(document, {
                    subtree: true,
                    childList: true,
                    attributes: true,
                    characterData: true,
                });
            });
            const polls = (await bar.callsOf("list_windows")).length;
            for (let i = 0; i < 3; i += 1) await bar.nextPoll();
            assert.equal((await bar.callsOf("list_windows")).length, polls + 3, name);
            const written = await bar.evaluate(() =>
                window.__mutations.map((record) => `${record.type} ${record.target.nodeName} ${record.attributeName ?? ""}`),
            );
            assert.deepEqual(written, [], name);
            if (attach) assert.equal((await bar.tabs())[0].className, "tab active", name);
        });
    }
});
