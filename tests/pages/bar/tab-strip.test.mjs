// The classes of a drawn tab.
import { test } from "node:test";
import assert from "node:assert/strict";

import { tabClassName } from "../../../src/bar/tab-strip.js";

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
