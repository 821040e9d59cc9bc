// Which windows of a poll become tabs, and the order of the tabs.
import { test } from "node:test";
import assert from "node:assert/strict";

import { MODE_ALL, MODE_REGISTERED } from "../../../src/bar/mode.js";
import { DEFAULT_REG } from "../../../src/bar/registered-list.js";
import { buildTabs, isOwnWindow, mergeOrder } from "../../../src/bar/tab-list.js";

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
