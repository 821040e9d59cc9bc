// The line naming the running processes.
import { test } from "node:test";
import assert from "node:assert/strict";

import { procHintText } from "../../../src/settings/process-hint.js";

function win(process, path = `C:\\Programs\\${process}`) {
    return { hwnd: 1, title: "t", pid: 2, process, path };
}

test("the process hint lists every running process name once, by code units, the program itself included", () => {
    const windows = [win("notepad.exe"), win("Code.exe"), win("code.exe"), win("Nivolet.exe"), win(""), win("Code.exe")];
    assert.equal(procHintText(windows), "현재 실행 중 감지 가능한 프로세스: Code.exe, Nivolet.exe, code.exe, notepad.exe");
    assert.equal(procHintText([win("")]), null);
    assert.equal(procHintText([]), null);
});
