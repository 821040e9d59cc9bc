// A window's program options from its registration.
import { test } from "node:test";
import assert from "node:assert/strict";

import { progOptionsFor } from "../../../src/bar/program-options.js";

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
