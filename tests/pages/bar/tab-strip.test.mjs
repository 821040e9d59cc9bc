// The classes of a drawn tab.
import { test } from "node:test";
import assert from "node:assert/strict";

import { NOTCH_SCROLL_PX, tabClassName, wheelScroll } from "../../../src/bar/tab-strip.js";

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

test("a wheel notch scrolls the strip by what a notch scrolls on Windows, whatever the engine says it is", () => {
    const cases = [
        // Windows: a notch is 100 pixels of deltaY, 120 of wheelDeltaY; deltaY is taken as it is
        [{ deltaY: 100, wheelDeltaY: -120 }, 100],
        [{ deltaY: -100, wheelDeltaY: 120 }, -100],
        [{ deltaY: 166, wheelDeltaY: -120 }, 166],
        // WebKitGTK: a notch over the bar's 36-pixel view is 10 pixels of deltaY
        [{ deltaY: 10, wheelDeltaY: -120 }, NOTCH_SCROLL_PX],
        [{ deltaY: -10, wheelDeltaY: 120 }, -NOTCH_SCROLL_PX],
        [{ deltaY: 20, wheelDeltaY: -240 }, 2 * NOTCH_SCROLL_PX],
        // a touchpad's small movements keep their size relative to a notch
        [{ deltaY: 1.5, wheelDeltaY: -18 }, 15],
        // an engine that does not count notches
        [{ deltaY: 12 }, 12],
    ];
    for (const [event, expected] of cases) {
        assert.equal(wheelScroll(event), expected, JSON.stringify(event));
    }
});
