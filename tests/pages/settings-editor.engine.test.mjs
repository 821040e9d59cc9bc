// The settings page in a real engine: start-up, the registered-programs editor, the picker and the saves.
import { test } from "node:test";
import assert from "node:assert/strict";

import { settingsPerFile, windowInfo } from "./support/settings-page.mjs";

const { use: withSettings } = settingsPerFile();

const EMPTY_HINT = "아직 등록된 프로그램이 없습니다. 아래에서 추가하세요.";
const CODE_ROW = { id: "def0", name: "VS Code", match: "Code.exe", enabled: true };
const PAD_ROW = { id: "u1", name: "Notepad", match: "notepad.exe", enabled: false, sizeMode: "keep", align: "right" };
const FILE_TEXT = JSON.stringify([CODE_ROW, PAD_ROW]);

// Records, at each save request, what the cache held then.
function recordCacheAtSave(settings) {
    return settings.evaluate(() => {
        window.__cacheAtSave = [];
        window.__standIn.reply("set_registered", {
            fn: () => {
                window.__cacheAtSave.push(localStorage.getItem("qv.registered"));
                return { value: null };
            },
        });
    });
}

async function saveRequests(settings) {
    const commands = await settings.commands();
    return commands.filter((name) => name === "set_registered" || name === "plugin:event|emit");
}

test("start-up makes the window shutdown-friendly, shows the version and takes the file's list", async () => {
    await withSettings({ replies: { get_registered: { value: FILE_TEXT } } }, async (settings) => {
        const commands = await settings.commands();
        assert.deepEqual(commands.slice(0, 3), ["allow_shutdown_close", "app_version", "get_registered"]);
        assert.deepEqual(
            commands.slice(3).sort(),
            ["list_windows", "list_windows", "plugin:autostart|is_enabled", "run_as_admin_status"],
        );
        assert.equal(await settings.text("appVer"), "v0.1.79");
        assert.equal(await settings.stored("qv.registered"), FILE_TEXT);
        assert.deepEqual((await settings.rows()).map((row) => row.name), ["VS Code", "Notepad"]);
        assert.deepEqual(await settings.callsOf("set_registered"), [], "start-up saves nothing");
    });
});

// A list of some 12 million characters, more than web storage takes; the bulk lies in a field the page
// does not draw, so that drawing the list stays quick.
const BULK_LENGTH = 12_000_000;
const BIG_ROW_NAME = "Big";

test("a list too large for web storage: the page shows and edits the file's list, never a stale cache", async () => {
    const staleCache = JSON.stringify([{ id: "u0", name: "Old", match: "old.exe", enabled: true }]);
    const replies = { get_registered: { defer: true } };
    await withSettings({ storage: { "qv.registered": staleCache }, replies, started: false }, async (settings) => {
        await settings.waitFor(() => window.__standIn.pendingCount("get_registered") === 1);
        await settings.evaluate(
            ([codeRow, name, length]) => {
                const big = { id: "u9", name, match: "big.exe", enabled: true, bulk: "x".repeat(length) };
                window.__standIn.resolve("get_registered", 0, JSON.stringify([codeRow, big]));
            },
            [CODE_ROW, BIG_ROW_NAME, BULK_LENGTH],
        );
        await settings.waitForCalls("run_as_admin_status", 1);
        await settings.settle();
        const lines = await settings.logLines();
        assert.ok(lines.length >= 1 && lines[0].startsWith("ERROR [settings] registered list not cached: "), lines.join("\n"));
        assert.equal(await settings.stored("qv.registered"), "", "the cache keeps no stale list");
        assert.deepEqual((await settings.rows()).map((row) => row.name), ["VS Code", BIG_ROW_NAME]);
        assert.deepEqual(await settings.callsOf("set_registered"), [], "start-up writes nothing");

        // Each save is too large for the cache too; each still reaches the file and is announced.
        const saved = () =>
            settings.evaluate(() =>
                window.__standIn.callsOf("set_registered").map(({ data }) =>
                    JSON.parse(data).map((row) => [row.name, row.enabled, row.bulk?.length ?? 0])),
            );
        await settings.click("#list .switch");
        await settings.waitForCalls("plugin:event|emit", 1);
        await settings.click("#list .switch");
        await settings.waitForCalls("plugin:event|emit", 2);
        assert.deepEqual(await saved(), [
            [["VS Code", false, 0], [BIG_ROW_NAME, true, BULK_LENGTH]],
            [["VS Code", true, 0], [BIG_ROW_NAME, true, BULK_LENGTH]],
        ]);
        assert.equal(await settings.stored("qv.registered"), "");
        // the start and each save are refused for their size, which is what the log says, and nothing else
        const refusal = "ERROR [settings] registered list not cached: too large for web storage (";
        const logged = await settings.logLines();
        assert.equal(logged.length, 3, logged.join("\n"));
        assert.ok(logged.every((line) => line.startsWith(refusal)), logged.join("\n"));
    });
});

test("the cache stays when the file is empty or unreadable, and nothing is written", async () => {
    const cached = JSON.stringify([PAD_ROW]);
    const cases = [
        { file: { value: "" }, cache: cached, names: ["Notepad"] },
        { file: { error: "read failed" }, cache: cached, names: ["Notepad"] },
        { file: { value: "" }, cache: undefined, names: [] },
        { file: { value: "" }, cache: "{broken", names: [] },
    ];
    for (const { file, cache, names } of cases) {
        const storage = cache === undefined ? {} : { "qv.registered": cache };
        await withSettings({ storage, replies: { get_registered: file } }, async (settings) => {
            assert.equal(await settings.stored("qv.registered"), cache ?? null);
            assert.deepEqual((await settings.rows()).map((row) => row.name), names);
            const empty = await settings.evaluate(() => document.querySelector("#list .empty")?.textContent ?? null);
            assert.equal(empty, names.length === 0 ? EMPTY_HINT : null);
            assert.deepEqual(await saveRequests(settings), []);
        });
    }
});

test("a version that cannot be had leaves the ellipsis", async () => {
    await withSettings({ replies: { app_version: { error: "no" }, allow_shutdown_close: { error: "no hwnd" } } }, async (settings) => {
        assert.equal(await settings.text("appVer"), "…");
        assert.equal((await settings.rows()).length, 0);
    });
});

test("rows show their name, match, options and switch; the alignment is dimmed outside keep", async () => {
    const rows = [
        { id: "a", name: "VS Code", match: "Code.exe" },
        { id: "b", name: "Edge", match: "msedge.exe", enabled: true, closeAction: "minimize", sizeMode: "keep", align: "center" },
        { id: "c", name: "Pad", match: "notepad.exe", enabled: false, align: "right" },
    ];
    await withSettings({ replies: { get_registered: { value: JSON.stringify(rows) } } }, async (settings) => {
        assert.deepEqual(await settings.rows(), [
            { className: "reg", name: "VS Code", match: "Code.exe", action: "close", size: "fill", align: "left", alignOpacity: "0.35", switchOn: true },
            { className: "reg", name: "Edge", match: "msedge.exe", action: "minimize", size: "keep", align: "center", alignOpacity: "1", switchOn: true },
            { className: "reg off", name: "Pad", match: "notepad.exe", action: "close", size: "fill", align: "right", alignOpacity: "0.35", switchOn: false },
        ]);
        const look = await settings.evaluate(() => {
            const [on, , off] = document.querySelectorAll("#list .reg");
            const knob = (row) => row.querySelector(".knob").getBoundingClientRect();
            const track = (row) => row.querySelector(".switch").getBoundingClientRect();
            return {
                offOpacity: getComputedStyle(off).opacity,
                onColour: getComputedStyle(on.querySelector(".switch")).backgroundColor,
                offColour: getComputedStyle(off.querySelector(".switch")).backgroundColor,
                onKnobRight: track(on).right - knob(on).right,
                offKnobLeft: knob(off).left - track(off).left,
                tooltips: [on.querySelector(".switch").title, on.querySelector(".del").title],
                optionLabels: [...on.querySelectorAll(".opt > span")].map((node) => node.textContent),
                matchLine: on.querySelector(".mt").textContent,
            };
        });
        assert.equal(look.offOpacity, "0.55");
        assert.equal(look.onColour, "rgb(76, 139, 245)");
        assert.notEqual(look.offColour, look.onColour);
        assert.ok(look.onKnobRight < 4 && look.offKnobLeft < 4, "knob right when on, left when off");
        assert.deepEqual(look.tooltips, ["감지 on/off", "삭제"]);
        assert.deepEqual(look.optionLabels, ["✕ 동작", "크기", "정렬"]);
        assert.equal(look.matchLine, "매칭: Code.exe");
        const deleteColour = () =>
            settings.evaluate(() => getComputedStyle(document.querySelector("#list .del")).color);
        const before = await deleteColour();
        await settings.page.hover("#list .del");
        assert.equal(await deleteColour(), "rgb(245, 115, 111)");
        assert.notEqual(before, "rgb(245, 115, 111)");
    });
});

test("every change writes the cache, then asks for the file, then announces it", async () => {
    const rows = [
        { id: "a", name: "VS Code", match: "Code.exe" },
        { id: "b", name: "Pad", match: "notepad.exe", enabled: true },
        { id: "a", name: "VS Code twin", match: "code" },
    ];
    const choose = (index, list, value) => async (settings) => {
        await settings.page.locator("#list .reg").nth(index).locator(`.${list} select`).selectOption(value);
    };
    const cases = [
        {
            what: "switch of a row without enabled",
            act: (settings) => settings.page.locator("#list .reg").nth(0).locator(".switch").click(),
            expected: [{ ...rows[0], enabled: false }, rows[1], rows[2]],
        },
        {
            what: "switch of an enabled row",
            act: (settings) => settings.page.locator("#list .reg").nth(1).locator(".switch").click(),
            expected: [rows[0], { ...rows[1], enabled: false }, rows[2]],
        },
        {
            what: "delete removes every row of the id",
            act: (settings) => settings.page.locator("#list .reg").nth(0).locator(".del").click(),
            expected: [rows[1]],
        },
        { what: "close action", act: choose(1, "act", "minimize"), expected: [rows[0], { ...rows[1], closeAction: "minimize" }, rows[2]] },
        { what: "size mode on the first row of the id", act: choose(2, "size", "keep"), expected: [{ ...rows[0], sizeMode: "keep" }, rows[1], rows[2]] },
        { what: "alignment", act: choose(1, "align", "center"), expected: [rows[0], { ...rows[1], align: "center" }, rows[2]] },
    ];
    for (const { what, act, expected } of cases) {
        await withSettings({ replies: { get_registered: { value: JSON.stringify(rows) } } }, async (settings) => {
            await recordCacheAtSave(settings);
            await act(settings);
            await settings.waitForCalls("plugin:event|emit", 1);
            const text = JSON.stringify(expected);
            assert.equal(await settings.stored("qv.registered"), text, what);
            assert.deepEqual(await settings.callsOf("set_registered"), [{ data: text }], what);
            assert.deepEqual(await settings.evaluate(() => window.__cacheAtSave), [text], `${what}: cache first`);
            assert.deepEqual(await saveRequests(settings), ["set_registered", "plugin:event|emit"], what);
            assert.deepEqual(await settings.callsOf("plugin:event|emit"), [{ event: "registered-changed", payload: null }]);
        });
    }
});

test("the size list brightens and dims the alignment without redrawing the row", async () => {
    await withSettings({ replies: { get_registered: { value: JSON.stringify([CODE_ROW]) } } }, async (settings) => {
        await settings.evaluate(() => {
            window.__row = document.querySelector("#list .reg");
        });
        const size = settings.page.locator("#list .reg .size select");
        const opacity = () => settings.evaluate(() => getComputedStyle(document.querySelector("#list .align")).opacity);
        await size.selectOption("keep");
        assert.equal(await opacity(), "1");
        await size.selectOption("fill");
        assert.equal(await opacity(), "0.35");
        assert.ok(await settings.evaluate(() => document.querySelector("#list .reg") === window.__row), "same row");
        assert.deepEqual(await settings.storedList(), [{ ...CODE_ROW, sizeMode: "fill" }]);
    });
});

test("a toggle redraws the list but not the picker; a removal redraws both", async () => {
    const windows = [windowInfo(1, "Code.exe")];
    await withSettings({ replies: { get_registered: { value: JSON.stringify([CODE_ROW]) }, list_windows: { value: windows } } }, async (settings) => {
        const pickerPasses = async () => (await settings.callsOf("list_windows")).length;
        const before = await pickerPasses();
        await settings.click("#list .switch");
        await settings.settle();
        assert.equal((await settings.rows())[0].className, "reg off");
        assert.equal(await pickerPasses(), before);
        assert.deepEqual(await settings.chips(), [{ name: "Code", title: "Code — 이미 등록됨", registered: true, image: null }]);
        await settings.click("#list .del");
        await settings.waitForCalls("list_windows", before + 1);
        await settings.settle();
        assert.deepEqual(await settings.rows(), []);
        assert.equal(await settings.evaluate(() => document.querySelector("#list .empty").textContent), EMPTY_HINT);
        assert.deepEqual(await settings.chips(), [{ name: "Code", title: "'Code' 등록 (매칭: Code.exe)", registered: false, image: null }]);
    });
});

test("the manual entry adds a trimmed row, clears the fields and redraws; blanks do nothing", async () => {
    await withSettings({ storage: { "qv.registered": JSON.stringify([CODE_ROW]) } }, async (settings) => {
        await recordCacheAtSave(settings);
        await settings.click(".manual summary");
        const addLook = await settings.evaluate(() => {
            const style = getComputedStyle(document.getElementById("add"));
            return [style.backgroundColor, style.color];
        });
        assert.deepEqual(addLook, ["rgb(76, 139, 245)", "rgb(255, 255, 255)"], "the add button is the primary one");
        const blanks = [
            ["", "Code.exe"],
            ["Code", ""],
            ["   ", "Code.exe"],
            ["Code", " \t "],
        ];
        for (const [name, match] of blanks) {
            await settings.page.fill("#newName", name);
            await settings.page.fill("#newMatch", match);
            await settings.click("#add");
        }
        await settings.page.press("#newMatch", "Enter");
        await settings.settle();
        assert.deepEqual(await saveRequests(settings), []);
        assert.equal(await settings.text("procHint"), "");
        assert.equal(await settings.page.inputValue("#newName"), "Code");

        const passes = (await settings.callsOf("list_windows")).length;
        await settings.page.fill("#newName", "  Visual Studio Code ");
        await settings.page.fill("#newMatch", " Code.exe ");
        await settings.click("#add");
        await settings.page.fill("#newName", "Pad");
        await settings.page.fill("#newMatch", "notepad.exe");
        await settings.page.press("#newMatch", "Enter");
        await settings.waitForCalls("plugin:event|emit", 2);
        await settings.settle();

        const list = await settings.storedList();
        assert.equal(list.length, 3);
        assert.deepEqual(list[0], CODE_ROW);
        assert.deepEqual(Object.keys(list[1]), ["id", "name", "match", "enabled"]);
        assert.deepEqual([list[1].name, list[1].match, list[1].enabled], ["Visual Studio Code", "Code.exe", true]);
        assert.deepEqual([list[2].name, list[2].match], ["Pad", "notepad.exe"]);
        for (const row of list.slice(1)) assert.match(row.id, /^u[0-9a-z]{0,7}$/);
        assert.notEqual(list[1].id, list[2].id);
        assert.deepEqual(await saveRequests(settings), ["set_registered", "plugin:event|emit", "set_registered", "plugin:event|emit"]);
        assert.deepEqual(await settings.evaluate(() => window.__cacheAtSave.map((text) => JSON.parse(text).length)), [2, 3]);
        assert.deepEqual([await settings.page.inputValue("#newName"), await settings.page.inputValue("#newMatch")], ["", ""]);
        assert.deepEqual((await settings.rows()).map((row) => row.name), ["VS Code", "Visual Studio Code", "Pad"]);
        assert.equal((await settings.callsOf("list_windows")).length, passes + 2, "the picker is redrawn after each add");
    });
});

test("the picker lists running programs once, sorted, dims registered ones and registers on a click", async () => {
    const windows = [
        windowInfo(1, "notepad.exe", "a.txt", "C:\\Windows\\notepad.exe"),
        windowInfo(2, "Code.exe", "x", "C:\\Code\\Code.exe"),
        windowInfo(3, "NIVOLET.EXE", "Nivolet"),
        windowInfo(4, "app.exe", "Nivolet"),
        windowInfo(5, "code.exe", "y", "C:\\Other\\code.exe"),
        windowInfo(6, "chrome.exe", "z", ""),
        windowInfo(7, "", "no process"),
    ];
    const storage = { "qv.registered": JSON.stringify([{ ...PAD_ROW }]) };
    await withSettings({ storage, replies: { list_windows: { value: windows }, get_icon: { defer: true } } }, async (settings) => {
        assert.deepEqual(await settings.chips(), [
            { name: "chrome", title: "'chrome' 등록 (매칭: chrome.exe)", registered: false, image: null },
            { name: "Code", title: "'Code' 등록 (매칭: Code.exe)", registered: false, image: null },
            { name: "notepad", title: "notepad — 이미 등록됨", registered: true, image: null },
        ]);
        assert.deepEqual(
            (await settings.callsOf("get_icon")).map((args) => args.path),
            ["C:\\Code\\Code.exe", "C:\\Windows\\notepad.exe"],
        );
        const look = await settings.evaluate(() => {
            const chips = [...document.querySelectorAll("#picker .chip")];
            const slot = chips[0].querySelector(".ico").getBoundingClientRect();
            return {
                opacity: chips.map((chip) => getComputedStyle(chip).opacity),
                cursor: chips.map((chip) => getComputedStyle(chip).cursor),
                slot: [slot.width, slot.height],
                // a chip's own look, which a registered one keeps
                own: chips.map((chip) => {
                    const box = getComputedStyle(chip);
                    const name = getComputedStyle(chip.querySelector(".nm"));
                    return [box.display, box.flex, box.padding, box.borderRadius, name.fontWeight, name.overflowWrap];
                }),
            };
        });
        assert.deepEqual(look.opacity, ["1", "1", "0.4"]);
        assert.deepEqual(look.cursor, ["pointer", "pointer", "default"]);
        assert.deepEqual(look.slot, [18, 18]);
        const chipLook = ["flex", "0 1 auto", "4px 10px 4px 6px", "14px", "400", "normal"];
        assert.deepEqual(look.own, [chipLook, chipLook, chipLook]);

        await settings.page.locator("#picker .chip", { hasText: "notepad" }).click();
        await settings.settle();
        assert.deepEqual(await saveRequests(settings), [], "a registered chip does nothing");

        await settings.page.locator("#picker .chip", { hasText: "Code" }).click();
        await settings.waitForCalls("plugin:event|emit", 1);
        await settings.settle();
        const list = await settings.storedList();
        assert.deepEqual(list.slice(0, 1), [PAD_ROW]);
        assert.deepEqual({ ...list[1], id: "id" }, { id: "id", name: "Code", match: "Code.exe", enabled: true });
        assert.deepEqual((await settings.rows()).map((row) => row.name), ["Notepad", "Code"]);
        assert.deepEqual(
            (await settings.chips()).map((chip) => [chip.name, chip.registered]),
            [["chrome", false], ["Code", true], ["notepad", true]],
        );
    });
});

test("icons fill their chips as they arrive; none or a failure leave the slot empty", async () => {
    const windows = [windowInfo(1, "a.exe", "a", "C:\\a.exe"), windowInfo(2, "b.exe", "b", "C:\\b.exe"), windowInfo(3, "c.exe", "c", "C:\\c.exe")];
    const png = "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR4nGNgYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==";
    await withSettings({ replies: { list_windows: { value: windows }, get_icon: { defer: true } } }, async (settings) => {
        await settings.waitFor(() => window.__standIn.pendingCount("get_icon") === 3);
        await settings.evaluate(([url]) => window.__standIn.resolve("get_icon", 0, url), [png]);
        await settings.evaluate(() => window.__standIn.resolve("get_icon", 0, null));
        await settings.evaluate(() => window.__standIn.reject("get_icon", 0, "no icon"));
        await settings.settle();
        assert.deepEqual((await settings.chips()).map((chip) => chip.image), [png, null, null]);
    });
});

test("the picker says when the list cannot be had or holds nothing to show", async () => {
    const cases = [
        [{ error: "enumeration broke" }, "목록을 불러올 수 없습니다."],
        [{ value: [] }, "표시할 실행 중 프로그램이 없습니다."],
        [{ value: [windowInfo(1, "Nivolet.exe", "Nivolet"), windowInfo(2, "", "x")] }, "표시할 실행 중 프로그램이 없습니다."],
    ];
    for (const [reply, message] of cases) {
        await withSettings({ replies: { list_windows: reply } }, async (settings) => {
            assert.equal(await settings.text("picker"), message);
            assert.deepEqual(await settings.chips(), []);
        });
    }
});

test("of two picker passes in flight the later answer wins and no chip shows twice", async () => {
    await withSettings({}, async (settings) => {
        await settings.reply("list_windows", { defer: true });
        await settings.emit("window:focus-changed", true);
        await settings.waitFor(() => window.__standIn.pendingCount("list_windows") === 2);
        await settings.click(".manual summary");
        await settings.page.fill("#newName", "Pad");
        await settings.page.fill("#newMatch", "notepad.exe");
        await settings.click("#add");
        await settings.waitFor(() => window.__standIn.pendingCount("list_windows") === 3);
        // the add's pass answers first, the focus pass last
        const older = [windowInfo(1, "old.exe"), windowInfo(2, "notepad.exe")];
        const newer = [windowInfo(3, "new.exe"), windowInfo(4, "notepad.exe")];
        await settings.evaluate(([list]) => window.__standIn.resolve("list_windows", 2, list), [newer]);
        await settings.settle();
        await settings.evaluate(([list]) => window.__standIn.resolve("list_windows", 0, list), [older]);
        await settings.settle();
        assert.deepEqual((await settings.chips()).map((chip) => [chip.name, chip.registered]), [["notepad", true], ["old", false]]);
    });
});

test("the process hint lists every running process, the program's own included, and keeps its text on failure", async () => {
    const windows = [windowInfo(1, "notepad.exe"), windowInfo(2, "Code.exe"), windowInfo(3, "Nivolet.exe"), windowInfo(4, "Code.exe")];
    await withSettings({ replies: { list_windows: { value: windows } } }, async (settings) => {
        const hint = "현재 실행 중 감지 가능한 프로세스: Code.exe, Nivolet.exe, notepad.exe";
        assert.equal(await settings.text("procHint"), hint);
        await settings.reply("list_windows", { error: "broke" });
        await settings.emit("window:focus-changed", true);
        await settings.waitFor(() => document.getElementById("picker").textContent === "목록을 불러올 수 없습니다.");
        assert.equal(await settings.text("procHint"), hint);
        await settings.reply("list_windows", { value: [] });
        await settings.emit("window:focus-changed", true);
        await settings.waitFor(() => document.getElementById("picker").textContent === "표시할 실행 중 프로그램이 없습니다.");
        assert.equal(await settings.text("procHint"), hint);
    });
});

test("names, matches and process names with markup show as typed", async () => {
    const rows = [{ id: "x", name: "<b>bold</b>", match: '<img src=x onerror="window.__hit=1">', enabled: true }];
    const windows = [windowInfo(1, "<i>it</i>.exe"), windowInfo(2, "<img src=y onerror=window.__hit=2>")];
    await withSettings({ replies: { get_registered: { value: JSON.stringify(rows) }, list_windows: { value: windows } } }, async (settings) => {
        const [row] = await settings.rows();
        assert.equal(row.name, "<b>bold</b>");
        assert.equal(row.match, '<img src=x onerror="window.__hit=1">');
        assert.deepEqual(
            (await settings.chips()).map((chip) => [chip.name, chip.title]),
            [
                ["<i>it</i>", "'<i>it</i>' 등록 (매칭: <i>it</i>.exe)"],
                ["<img src=y onerror=window.__hit=2>", "'<img src=y onerror=window.__hit=2>' 등록 (매칭: <img src=y onerror=window.__hit=2>)"],
            ],
        );
        assert.match(await settings.text("procHint"), /<i>it<\/i>\.exe/);
        const injected = await settings.evaluate(() => ({
            elements: document.querySelectorAll("#list b, #list img, #picker i, #picker img:not(.ico img), #procHint *").length,
            hit: window.__hit ?? null,
        }));
        assert.deepEqual(injected, { elements: 0, hit: null });

        await settings.click(".manual summary");
        await settings.page.fill("#newName", "<script>window.__hit=3</script>");
        await settings.page.fill("#newMatch", "<u>m</u>");
        await settings.click("#add");
        await settings.settle();
        const added = (await settings.rows()).at(-1);
        assert.deepEqual([added.name, added.match], ["<script>window.__hit=3</script>", "<u>m</u>"]);
        assert.equal(await settings.evaluate(() => document.querySelectorAll("#list script, #list u").length), 0);
        assert.equal(await settings.evaluate(() => window.__hit ?? null), null);
    });
});

test("a focus gain re-reads the file and redraws; losing the focus does nothing", async () => {
    await withSettings({ replies: { get_registered: { value: JSON.stringify([CODE_ROW]) } } }, async (settings) => {
        const changed = JSON.stringify([CODE_ROW, PAD_ROW]);
        await settings.reply("get_registered", { value: changed });
        await settings.reply("list_windows", { value: [windowInfo(1, "calc.exe")] });
        const before = (await settings.commands()).length;
        await settings.emit("window:focus-changed", false);
        await settings.settle();
        assert.equal((await settings.commands()).length, before);

        await settings.evaluate(() => localStorage.setItem("qv.theme", "forest"));
        await settings.emit("window:focus-changed", true);
        await settings.waitForCalls("list_windows", 4);
        await settings.settle();
        assert.deepEqual((await settings.commands()).slice(before), ["get_registered", "list_windows", "list_windows", "get_icon"]);
        assert.equal(await settings.stored("qv.registered"), changed);
        assert.deepEqual((await settings.rows()).map((row) => row.name), ["VS Code", "Notepad"]);
        assert.deepEqual((await settings.chips()).map((chip) => chip.name), ["calc"]);
        assert.equal(await settings.text("procHint"), "현재 실행 중 감지 가능한 프로세스: calc.exe");
        assert.equal(
            await settings.evaluate(() => getComputedStyle(document.documentElement).getPropertyValue("--bg").trim()),
            "#1f2b26",
        );
        assert.deepEqual(await saveRequests(settings), []);
    });
});

test("controls answer only once the list has been read at start", async () => {
    await withSettings({ replies: { get_registered: { defer: true } }, started: false }, async (settings) => {
        await settings.waitFor(() => window.__standIn.pendingCount("get_registered") === 1);
        await settings.click(".manual summary");
        await settings.page.fill("#newName", "Pad");
        await settings.page.fill("#newMatch", "notepad.exe");
        await settings.click("#add");
        await settings.settle();
        assert.deepEqual(await saveRequests(settings), []);
        await settings.evaluate(([text]) => window.__standIn.resolve("get_registered", 0, text), [JSON.stringify([CODE_ROW])]);
        await settings.waitForCalls("run_as_admin_status", 1);
        await settings.settle();
        await settings.click("#add");
        await settings.waitForCalls("plugin:event|emit", 1);
        assert.deepEqual((await settings.storedList()).map((row) => row.name), ["VS Code", "Pad"]);
    });
});
