import { test } from "node:test";
import assert from "node:assert/strict";

import {
    alignOpacity,
    chipTooltip,
    isAlreadyRegistered,
    makerLinks,
    manualEntry,
    newId,
    parseList,
    pickerEntries,
    procHintText,
    removeRows,
    rowPresets,
    settingsThemeVariables,
    storedThemeId,
    themeModeOf,
    toggleRow,
    updateRow,
    withNewRow,
} from "../../src/settings.js";
import { isOwnProcess, tabWeight } from "../../src/page-shared.js";
import { THEMES } from "../../src/themes.js";

function win(process, path = `C:\\Programs\\${process}`) {
    return { hwnd: 1, title: "t", pid: 2, process, path };
}

// A scripted random source: the fractions in turn.
function randomOf(...fractions) {
    let next = 0;
    return () => fractions[next++];
}

test("the cache reads as a list, and as an empty one when it holds no JSON array", () => {
    const cases = [
        [null, []],
        ["", []],
        ["not json", []],
        ["{\"id\":\"u1\"}", []],
        ["42", []],
        ["[]", []],
        ['[{"id":"u1","name":"A","match":"a.exe","enabled":true}]', [{ id: "u1", name: "A", match: "a.exe", enabled: true }]],
    ];
    for (const [text, expected] of cases) assert.deepEqual(parseList(text), expected, String(text));
});

test("a new id is u and at most seven base-36 digits of the random fraction", () => {
    const cases = [
        [0.5, "ui"],
        [0.25, "u9"],
        [0, "u"],
        [1 / 36 ** 3, "u001"],
    ];
    for (const [fraction, expected] of cases) assert.equal(newId([], () => fraction), expected, String(fraction));
    for (let i = 0; i < 200; i++) assert.match(newId(), /^u[0-9a-z]{0,7}$/);
    const long = newId([], () => 0.123456789);
    assert.equal(long, "u" + (0.123456789).toString(36).slice(2, 9));
    assert.equal(long.length, 8);
});

test("an id that is taken is drawn again", () => {
    assert.equal(newId(["ui", "u9"], randomOf(0.5, 0.25, 0.75)), "ur");
    const list = [{ id: "ui", name: "A", match: "a.exe", enabled: true }];
    const grown = withNewRow(list, { name: "B", match: "b.exe" }, randomOf(0.5, 0.25));
    assert.deepEqual(grown.map((row) => row.id), ["ui", "u9"]);
});

test("a new row has id, name, match and enabled, in that order, behind the others", () => {
    const list = [{ id: "def0", name: "VS Code", match: "Code.exe", enabled: true }];
    const grown = withNewRow(list, { name: "Code", match: "Code.exe" }, () => 0.5);
    assert.equal(JSON.stringify(grown.at(-1)), '{"id":"ui","name":"Code","match":"Code.exe","enabled":true}');
    assert.deepEqual(grown[0], list[0]);
    assert.equal(list.length, 1, "the list given is left alone");
});

test("the manual entry is trimmed and refused when either field is blank", () => {
    const cases = [
        ["  Visual Studio Code ", "\tCode.exe  ", { name: "Visual Studio Code", match: "Code.exe" }],
        ["Notepad", "notepad.exe", { name: "Notepad", match: "notepad.exe" }],
        ["", "Code.exe", null],
        ["Code", "", null],
        ["   ", "Code.exe", null],
        ["Code", " \t ", null],
        ["", "", null],
    ];
    for (const [name, match, expected] of cases) {
        assert.deepEqual(manualEntry(name, match), expected, JSON.stringify([name, match]));
    }
});

test("toggle flips the row of that id; only false counts as off", () => {
    const list = [
        { id: "a", name: "A", match: "a", enabled: true },
        { id: "b", name: "B", match: "b", enabled: false },
        { id: "c", name: "C", match: "c" },
    ];
    const cases = [
        ["a", [false, false, undefined]],
        ["b", [true, true, undefined]],
        ["c", [true, false, false]],
        ["missing", [true, false, undefined]],
    ];
    for (const [id, expected] of cases) {
        assert.deepEqual(toggleRow(list, id).map((row) => row.enabled), expected, id);
    }
    assert.equal(JSON.stringify(toggleRow(list, "c")[2]), '{"id":"c","name":"C","match":"c","enabled":false}');
    assert.equal(list[0].enabled, true, "the list given is left alone");
});

test("update sets fields on the first row of that id and keeps the fields' order", () => {
    const list = [
        { id: "a", name: "A", match: "a", enabled: true, sizeMode: "keep" },
        { id: "a", name: "A2", match: "a2", enabled: true },
        { id: "b", name: "B", match: "b", enabled: true },
    ];
    const updated = updateRow(list, "a", { closeAction: "minimize", sizeMode: "fill" });
    assert.equal(
        JSON.stringify(updated[0]),
        '{"id":"a","name":"A","match":"a","enabled":true,"sizeMode":"fill","closeAction":"minimize"}',
    );
    assert.deepEqual(updated.slice(1), list.slice(1));
    assert.deepEqual(updateRow(list, "zz", { align: "right" }), list);
    assert.equal(list[0].sizeMode, "keep", "the list given is left alone");
});

test("remove takes out every row of that id and nothing else", () => {
    const list = [
        { id: "a", name: "A", match: "a" },
        { id: "b", name: "B", match: "b" },
        { id: "a", name: "A again", match: "a" },
        "not a row",
    ];
    const cases = [
        ["a", [{ id: "b", name: "B", match: "b" }, "not a row"]],
        ["b", [list[0], list[2], "not a row"]],
        ["none", list],
    ];
    for (const [id, expected] of cases) assert.deepEqual(removeRows(list, id), expected, id);
});

test("a row's lists show absent or unknown options as close, fill and left", () => {
    const cases = [
        [{}, { closeAction: "close", sizeMode: "fill", align: "left" }],
        [{ closeAction: "minimize" }, { closeAction: "minimize", sizeMode: "fill", align: "left" }],
        [{ sizeMode: "keep", align: "center" }, { closeAction: "close", sizeMode: "keep", align: "center" }],
        [{ align: "right" }, { closeAction: "close", sizeMode: "fill", align: "right" }],
        [{ closeAction: "explode", sizeMode: "huge", align: "up" }, { closeAction: "close", sizeMode: "fill", align: "left" }],
        [{ closeAction: "", sizeMode: null, align: 3 }, { closeAction: "close", sizeMode: "fill", align: "left" }],
    ];
    for (const [row, expected] of cases) assert.deepEqual(rowPresets(row), expected, JSON.stringify(row));
});

test("the alignment list is dimmed unless the size is keep", () => {
    assert.deepEqual(["keep", "fill", undefined].map(alignOpacity), ["1", "0.35", "0.35"]);
});

test("the program itself is app.exe or nivolet.exe, in any case", () => {
    const cases = [
        ["app.exe", true],
        ["APP.EXE", true],
        ["Nivolet.exe", true],
        ["NiVoLeT.ExE", true],
        ["nivolet", false],
        ["app", false],
        ["nivolet.exe ", false],
        ["myapp.exe", false],
        ["nivolet.exe.bak", false],
        ["nivolet-helper", false],
        ["", false],
    ];
    for (const [process, expected] of cases) assert.equal(isOwnProcess(process), expected, process);
});

test("already registered: a non-empty match inside the process name, disabled rows too", () => {
    const list = [
        { id: "a", name: "VS Code", match: "Code.exe", enabled: false },
        { id: "b", name: "Blank", match: "" },
        { id: "c", name: "None" },
        { id: "d", name: "Fox", match: "FIREFOX" },
        null,
    ];
    const cases = [
        ["code.exe", true],
        ["VSCode.EXE", true],
        ["firefox", true],
        ["firefox-esr", true],
        ["notepad.exe", false],
        ["", false],
    ];
    for (const [process, expected] of cases) assert.equal(isAlreadyRegistered(process, list), expected, process);
    assert.equal(isAlreadyRegistered("code.exe", []), false);
});

test("picker entries skip the program itself and blanks, keep the first path per name and sort by name", () => {
    const windows = [
        win("zed.exe", "C:\\zed\\zed.exe"),
        win("Code.exe", "C:\\first\\Code.exe"),
        win("nivolet.exe"),
        win("APP.exe"),
        win("Nivolet.exe"),
        win(""),
        { hwnd: 9, title: "no process" },
        win("code.EXE", "C:\\second\\code.exe"),
        win("Code.exe", "C:\\third\\Code.exe"),
        win("chrome.exe", ""),
        win("firefox", "/usr/lib/firefox/firefox"),
    ];
    const list = [{ id: "a", name: "Chrome", match: "chrome", enabled: false }];
    assert.deepEqual(pickerEntries(windows, list), [
        { proc: "chrome.exe", path: "", name: "chrome", already: true },
        { proc: "Code.exe", path: "C:\\first\\Code.exe", name: "Code", already: false },
        { proc: "firefox", path: "/usr/lib/firefox/firefox", name: "firefox", already: false },
        { proc: "zed.exe", path: "C:\\zed\\zed.exe", name: "zed", already: false },
    ]);
    assert.deepEqual(pickerEntries(null, list), []);
});

test("picker names lose one final .exe in any case and sort by locale", () => {
    const windows = ["b.EXE", "Setup.exe.exe", "a.exe", "Écran.exe", "eclipse.exe"].map((name) => win(name));
    assert.deepEqual(
        pickerEntries(windows, []).map((entry) => entry.name),
        ["a", "b", "eclipse", "Écran", "Setup.exe"],
    );
});

test("chip tooltips name the program and its match, or say it is registered", () => {
    assert.equal(chipTooltip({ name: "Code", proc: "Code.exe", already: false }), "'Code' 등록 (매칭: Code.exe)");
    assert.equal(chipTooltip({ name: "Code", proc: "Code.exe", already: true }), "Code — 이미 등록됨");
});

test("the process hint lists every running process name once, by code units, the program itself included", () => {
    const windows = [win("notepad.exe"), win("Code.exe"), win("code.exe"), win("Nivolet.exe"), win(""), win("Code.exe")];
    assert.equal(procHintText(windows), "현재 실행 중 감지 가능한 프로세스: Code.exe, Nivolet.exe, code.exe, notepad.exe");
    assert.equal(procHintText([win("")]), null);
    assert.equal(procHintText([]), null);
});

test("theme keys fall back to single, slate and weight 500", () => {
    assert.deepEqual(["random", "single", "", null, "Random"].map(themeModeOf), ["random", "single", "single", "single", "single"]);
    assert.deepEqual(["rose", "", null].map(storedThemeId), ["rose", "slate", "slate"]);
    assert.deepEqual(["700", "", null].map(tabWeight), ["700", "500", "500"]);
});

test("the settings window maps a theme's colours onto its own variables", () => {
    const rose = THEMES.find((theme) => theme.id === "rose");
    assert.deepEqual(settingsThemeVariables(rose), [
        ["--bg", "#2e2127"],
        ["--panel", "#402d35"],
        ["--line", "#523944"],
        ["--accent", "#f5736f"],
        ["--txt", "#eef1f7"],
        ["--muted", "#9aa3b2"],
        ["--input", "#221820"],
    ]);
});

test("the privacy and terms pages lie below the maker's site, whose host names the link", () => {
    assert.deepEqual(makerLinks("https://www.maker.example"), {
        site: "https://www.maker.example",
        privacy: "https://www.maker.example/privacy",
        terms: "https://www.maker.example/terms",
        domain: "www.maker.example",
    });
});
