// The items of a tab's menu.
import { test } from "node:test";
import assert from "node:assert/strict";

import { jumpItemsFor } from "../../../src/bar/tab-menu.js";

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
