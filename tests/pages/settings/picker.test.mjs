// The running-program picker's entries and tooltips.
import { test } from "node:test";
import assert from "node:assert/strict";

import { chipTooltip, isAlreadyRegistered, pickerEntries } from "../../../src/settings/picker.js";

function win(process, path = `C:\\Programs\\${process}`) {
    return { hwnd: 1, title: "t", pid: 2, process, path };
}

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
