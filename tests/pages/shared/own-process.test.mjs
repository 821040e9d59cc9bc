// The program's own executable, as both pages recognise it.
import { test } from "node:test";
import assert from "node:assert/strict";

import { isOwnProcess } from "../../../src/shared/own-process.js";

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
