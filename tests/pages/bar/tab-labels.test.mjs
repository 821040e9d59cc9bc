// Tab labels in the registered and the all mode.
import { test } from "node:test";
import assert from "node:assert/strict";

import { labelAll, labelFor } from "../../../src/bar/tab-labels.js";

const VS_CODE = { id: "def0", name: "VS Code", match: "Code.exe", enabled: true };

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
