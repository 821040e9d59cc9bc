import { test } from "node:test";
import assert from "node:assert/strict";

import {
    DEFAULT_REG,
    DEFAULT_REG_TEXT,
    MODE_ALL,
    MODE_REGISTERED,
    attachAnswerAccepted,
    attachFailureShown,
    buildTabs,
    followAnswerAccepted,
    hydrationPlan,
    isAccessDenied,
    isMoved,
    isOwnWindow,
    jumpItemsFor,
    labelAll,
    labelFor,
    mergeOrder,
    modeButtonLook,
    modeOf,
    nextMode,
    parseRegistered,
    progOptionsFor,
    registrationFor,
    tabClassName,
} from "../../src/main.js";

const VS_CODE = { id: "def0", name: "VS Code", match: "Code.exe", enabled: true };

test("the built-in list is the eleven rows in order, compact, with id, name, match, enabled", () => {
    const rows = [
        ["VS Code", "Code.exe"],
        ["Cursor", "Cursor.exe"],
        ["Antigravity", "antigravity"],
        ["Codex", "codex"],
        ["Windsurf", "windsurf"],
        ["Visual Studio", "devenv.exe"],
        ["IntelliJ", "idea64.exe"],
        ["HoneyView", "Honeyview.exe"],
        ["Notepad", "notepad.exe"],
        ["Edge", "msedge.exe"],
        ["Chrome", "chrome.exe"],
    ];
    const expected =
        "[" +
        rows.map(([name, match], i) => `{"id":"def${i}","name":"${name}","match":"${match}","enabled":true}`).join(",") +
        "]";
    assert.equal(DEFAULT_REG_TEXT, expected);
    assert.deepEqual(parseRegistered(DEFAULT_REG_TEXT), DEFAULT_REG);
});

test("labels in the registered mode take the second-to-last title segment", () => {
    const cases = [
        ["main.js - nivolet - Visual Studio Code", "VS Code · nivolet"],
        ["nivolet - Visual Studio Code", "VS Code · nivolet"],
        ["Visual Studio Code", "VS Code · Visual Studio Code"],
        [" - ", "VS Code · VS Code"],
        [" -  -   - ", "VS Code · VS Code"],
        ["", "VS Code · VS Code"],
        [undefined, "VS Code · VS Code"],
        ["  x  -  y - z ", "VS Code · y"],
        ["doc.txt -  - Notepad", "VS Code · doc.txt"],
        ["a-b - c", "VS Code · a-b"],
    ];
    for (const [title, expected] of cases) assert.equal(labelFor(VS_CODE, title), expected, String(title));
});

test("labels in the all mode take the process without .exe and the first title segment", () => {
    const cases = [
        ["notepad.EXE", "  x.txt - Notepad ", "notepad · x.txt"],
        ["Code.exe", "main.js - nivolet - Visual Studio Code", "Code · main.js"],
        ["setup.exe.exe", "Setup", "setup.exe · Setup"],
        ["firefox", "Start - Mozilla Firefox", "firefox · Start"],
        ["chrome.exe", "   ", "chrome ·    "],
        ["chrome.exe", " - tail", "chrome · - tail"],
        ["chrome.exe", undefined, "chrome · "],
        ["", "Title", " · Title"],
    ];
    for (const [process, title, expected] of cases) {
        assert.equal(labelAll(process, title), expected, `${process} / ${title}`);
    }
});

test("matching takes the first enabled row whose match the process name contains, ignoring case", () => {
    const disabled = { id: "a", name: "Off", match: "code.exe", enabled: false };
    const later = { id: "b", name: "Later", match: "CODE" };
    const empty = { id: "c", name: "Empty", match: "" };
    const missing = { id: "d", name: "Missing" };
    const numeric = { id: "e", name: "Numeric", match: 7 };
    const cases = [
        ["Code.exe", [VS_CODE], VS_CODE],
        ["code.exe", [VS_CODE], VS_CODE],
        ["VSCODE.EXE", [VS_CODE], VS_CODE],
        ["Code.exe.bak", [VS_CODE], VS_CODE],
        ["Cod.exe", [VS_CODE], null],
        ["Code.exe", [disabled, later], later],
        ["Code.exe", [later, VS_CODE], later],
        ["anything.exe", [empty, missing], null],
        ["Code.exe", [null, "text", 3, VS_CODE], VS_CODE],
        ["app7.exe", [numeric], numeric],
        ["", [VS_CODE], null],
        [undefined, [later], null],
        ["Code.exe", [], null],
        ["Code.exe", null, null],
    ];
    for (const [process, list, expected] of cases) {
        assert.equal(registrationFor(process, list), expected, `${process} in ${JSON.stringify(list)}`);
    }
});

test("the program's own windows are recognised by executable name, in any case", () => {
    const cases = [
        ["Nivolet.exe", true],
        ["nivolet.exe", true],
        ["APP.EXE", true],
        ["app.exe", true],
        ["NiVoLeT.ExE", true],
        ["nivolet", false],
        ["app", false],
        ["nivolet.exe ", false],
        ["my/nivolet.exe", false],
        ["myapp.exe", false],
        ["app.exe.bak", false],
        ["nivolet2.exe", false],
        ["application.exe", false],
        ["", false],
        [undefined, false],
    ];
    for (const [process, expected] of cases) assert.equal(isOwnWindow({ process }), expected, String(process));
});

test("access denial is recognised by code or wording anywhere in the error", () => {
    const cases = [
        ["Access is denied. (0x80070005)", true],
        ["(0x80070005)", true],
        ["액세스가 거부되었습니다. (0x80070005)", true],
        ["요청이 거부됨", true],
        ["permission denied", true],
        [new Error("denied by policy"), true],
        ["Access is Denied", false],
        ["The parameter is incorrect. (0x80070057)", false],
        ["", false],
    ];
    for (const [error, expected] of cases) assert.equal(isAccessDenied(error), expected, String(error));
});

test("hydration copies a non-empty file into the cache, otherwise fills the file", () => {
    const cached = '[{"id":"u1","name":"Mine","match":"mine.exe"}]';
    const cases = [
        // file, cache, expected cache, expected file write
        ["", null, DEFAULT_REG_TEXT, DEFAULT_REG_TEXT],
        ["", "", DEFAULT_REG_TEXT, DEFAULT_REG_TEXT],
        ["", cached, cached, cached],
        ["", "{not json", DEFAULT_REG_TEXT, DEFAULT_REG_TEXT],
        ["", '{"id":"x"}', DEFAULT_REG_TEXT, DEFAULT_REG_TEXT],
        ["[]", cached, "[]", null],
        [cached, null, cached, null],
        ["{broken", cached, "{broken", null],
        [null, cached, cached, cached],
    ];
    for (const [file, cache, expectedCache, expectedWrite] of cases) {
        assert.deepEqual(
            hydrationPlan(file, cache),
            { cache: expectedCache, writeFile: expectedWrite },
            `file ${file} cache ${cache}`,
        );
    }
});

test("a file holding [] leaves no tabs and the defaults do not come back", () => {
    const plan = hydrationPlan("[]", DEFAULT_REG_TEXT);
    const list = parseRegistered(plan.cache);
    assert.deepEqual(list, []);
    const windows = [{ hwnd: 1, title: "x.txt - Notepad", pid: 4, process: "notepad.exe", path: "C:\\n.exe" }];
    assert.equal(buildTabs(windows, MODE_REGISTERED, list).size, 0);
    assert.equal(buildTabs(windows, MODE_REGISTERED, DEFAULT_REG).size, 1);
});

test("an unusable cache text reads as no list", () => {
    const cases = [
        [null, null],
        ["", null],
        ["{", null],
        ['{"a":1}', null],
        ["42", null],
        ["[]", []],
        ['[{"id":"x"}]', [{ id: "x" }]],
    ];
    for (const [text, expected] of cases) assert.deepEqual(parseRegistered(text), expected, String(text));
});

test("a poll's tabs: own windows dropped, registered windows labelled, in list order", () => {
    const windows = [
        { hwnd: 30, title: "b.txt - Notepad", pid: 1, process: "notepad.exe", path: "C:\\Windows\\notepad.exe" },
        { hwnd: 10, title: "Nivolet 설정", pid: 2, process: "Nivolet.exe", path: "C:\\Nivolet\\Nivolet.exe" },
        { hwnd: 20, title: "a.txt - Notepad", pid: 1, process: "notepad.exe", path: "C:\\Windows\\notepad.exe" },
        { hwnd: 40, title: "Calculator", pid: 3, process: "calc.exe", path: "" },
        { hwnd: 50, title: "x", pid: 5, process: "APP.EXE", path: "C:\\app.exe" },
    ];
    const registered = buildTabs(windows, MODE_REGISTERED, DEFAULT_REG);
    assert.deepEqual([...registered.keys()], [30, 20]);
    assert.deepEqual(registered.get(30), {
        hwnd: 30,
        label: "Notepad · b.txt",
        process: "notepad.exe",
        path: "C:\\Windows\\notepad.exe",
    });
    assert.equal(registered.get(20).label, "Notepad · a.txt");

    const all = buildTabs(windows, MODE_ALL, null);
    assert.deepEqual([...all.keys()], [30, 20, 40]);
    assert.equal(all.get(40).label, "calc · Calculator");
    assert.equal(all.get(40).path, "");
});

test("tab order keeps old tabs in place, drops vanished ones and appends new ones in list order", () => {
    const cases = [
        [[], [3, 1, 2], [3, 1, 2]],
        [[1, 2, 3], [3, 2, 1], [1, 2, 3]],
        [[1, 2, 3], [2, 3], [2, 3]],
        [[1, 2, 3], [5, 3, 4, 1], [1, 3, 5, 4]],
        [[1, 2], [], []],
        [[7], [7], [7]],
    ];
    for (const [order, handles, expected] of cases) {
        assert.deepEqual(mergeOrder(order, handles), expected, `${order} + ${handles}`);
    }
});

test("a tab's classes show active and detached", () => {
    const cases = [
        [5, null, false, "tab"],
        [5, 6, true, "tab"],
        [5, 5, true, "tab active"],
        [5, 5, false, "tab active detached"],
    ];
    for (const [hwnd, active, attached, expected] of cases) {
        assert.equal(tabClassName(hwnd, active, attached), expected);
    }
});

test("the detection mode and its button", () => {
    assert.equal(modeOf("all"), MODE_ALL);
    for (const stored of [null, "", "registered", "ALL", "other"]) assert.equal(modeOf(stored), MODE_REGISTERED);
    const toggles = [
        ["all", "registered"],
        ["registered", "all"],
        ["", "all"],
        ["other", "all"],
    ];
    for (const [from, to] of toggles) assert.equal(nextMode(from), to);
    assert.deepEqual(modeButtonLook("all"), { text: "≡", all: true, title: "감지 모드: 전체 창 (클릭 → 등록만)" });
    assert.deepEqual(modeButtonLook("registered"), {
        text: "★",
        all: false,
        title: "감지 모드: 등록된 프로그램만 (클릭 → 전체)",
    });
});

test("program options come from the first enabled registration, else the defaults", () => {
    const list = [
        { id: "u1", name: "Off", match: "notepad", enabled: false, sizeMode: "fill", closeAction: "close" },
        { id: "u2", name: "Pad", match: "notepad", closeAction: "minimize", sizeMode: "keep", align: "right" },
        { id: "u3", name: "Half", match: "half.exe", sizeMode: "keep", closeAction: "" },
        { id: "u4", name: "Odd", match: "odd.exe", closeAction: 3, align: null },
    ];
    const cases = [
        ["notepad.exe", { closeAction: "minimize", sizeMode: "keep", align: "right" }],
        ["half.exe", { closeAction: "close", sizeMode: "keep", align: "left" }],
        ["odd.exe", { closeAction: "close", sizeMode: "fill", align: "left" }],
        ["calc.exe", { closeAction: "close", sizeMode: "fill", align: "left" }],
        [undefined, { closeAction: "close", sizeMode: "fill", align: "left" }],
    ];
    for (const [process, expected] of cases) assert.deepEqual(progOptionsFor(process, list), expected, process);
});

test("a window counts as moved only beyond 6 pixels on one of its four sides", () => {
    const placed = { x: 100, y: 34, w: 800, h: 600 };
    const cases = [
        [{}, false],
        [{ x: 106 }, false],
        [{ x: 94 }, false],
        [{ x: 107 }, true],
        [{ x: 93 }, true],
        [{ y: 40 }, false],
        [{ y: 41 }, true],
        [{ w: 806 }, false],
        [{ w: 807 }, true],
        [{ h: 593 }, true],
        [{ x: 106, y: 40, w: 794, h: 606 }, false],
    ];
    for (const [change, expected] of cases) {
        assert.equal(isMoved(placed, { ...placed, ...change }), expected, JSON.stringify(change));
    }
});

test("tab menu items by program, then a separator and the administrator item", () => {
    const tail = [
        { sep: true, label: "" },
        { label: "관리자 권한으로 실행", args: "", admin: true },
    ];
    const cases = [
        ["chrome.exe", [{ label: "새 창", args: "--new-window" }, { label: "시크릿 창", args: "--incognito" }]],
        ["CHROME.EXE", [{ label: "새 창", args: "--new-window" }, { label: "시크릿 창", args: "--incognito" }]],
        ["msedge.exe", [{ label: "새 창", args: "--new-window" }, { label: "InPrivate 창", args: "--inprivate" }]],
        ["Code.exe", [{ label: "새 창", args: "-n" }]],
        ["Cursor.exe", [{ label: "새 창", args: "-n" }]],
        ["vscode.exe", [{ label: "새 창", args: "-n" }]],
        ["notepad.exe", [{ label: "새 창 열기", args: "" }]],
        ["chrome", [{ label: "새 창 열기", args: "" }]],
        ["", [{ label: "새 창 열기", args: "" }]],
        [undefined, [{ label: "새 창 열기", args: "" }]],
    ];
    for (const [process, first] of cases) assert.deepEqual(jumpItemsFor(process), [...first, ...tail], process);
});

test("an attach's success counts unless a later click has attached its window", () => {
    const cases = [
        // clicks started, the click whose attach is in effect, the answering click, accepted
        [{ clickCount: 3, attachedClick: 0 }, { click: 3 }, true],
        // a later click was refused or has not answered yet: the earlier success counts
        [{ clickCount: 3, attachedClick: 1 }, { click: 2 }, true],
        // a later click's success landed first: the newest click wins
        [{ clickCount: 3, attachedClick: 3 }, { click: 2 }, false],
        [{ clickCount: 3, attachedClick: 2 }, { click: 2 }, false],
    ];
    for (const [state, ticket, expected] of cases) {
        assert.equal(attachAnswerAccepted(state, ticket), expected, JSON.stringify([state, ticket]));
    }
});

test("an attach's failure is shown only for the newest click", () => {
    assert.equal(attachFailureShown({ clickCount: 3, attachedClick: 1 }, { click: 3 }), true);
    assert.equal(attachFailureShown({ clickCount: 3, attachedClick: 1 }, { click: 2 }), false);
    assert.equal(attachFailureShown({ clickCount: 3, attachedClick: 3 }, { click: 1 }), false);
});

test("a follow or rectangle answer counts only for the window attached now, under the same attach", () => {
    const cases = [
        // state at the answer, ticket at the start, accepted
        [{ attachedClick: 2, activeHwnd: 7, attached: true }, { target: 7, attachedClick: 2 }, true],
        // a click on another tab was refused or is still under way: nothing changed
        [{ clickCount: 4, attachedClick: 2, activeHwnd: 7, attached: true }, { target: 7, attachedClick: 2 }, true],
        // the user clicked another tab meanwhile and that attach has landed
        [{ attachedClick: 3, activeHwnd: 8, attached: true }, { target: 7, attachedClick: 2 }, false],
        // the same window was attached again meanwhile
        [{ attachedClick: 3, activeHwnd: 7, attached: true }, { target: 7, attachedClick: 2 }, false],
        // the window turned detached meanwhile
        [{ attachedClick: 2, activeHwnd: 7, attached: false }, { target: 7, attachedClick: 2 }, false],
        // the selection was cleared (window gone or closed)
        [{ attachedClick: 2, activeHwnd: null, attached: false }, { target: 7, attachedClick: 2 }, false],
    ];
    for (const [state, ticket, expected] of cases) {
        assert.equal(followAnswerAccepted(state, ticket), expected, JSON.stringify(state));
    }
});
