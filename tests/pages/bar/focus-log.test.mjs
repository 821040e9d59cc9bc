// The throttled focus log.
import { test } from "node:test";
import assert from "node:assert/strict";

import { focusLogStep } from "../../../src/bar/focus-log.js";

test("the focus log: at most one line per 400 ms, reporting what it skipped", () => {
    const start = 1_700_000_000_000;
    // offset from start, gained, expected line
    const steps = [
        [0, true, "focus gained"],
        ...Array.from({ length: 10 }, (_, i) => [10 + 39 * i, i % 2 === 0, null]),
        [400, false, "focus lost (+10 skipped)"],
        [799, true, null],
        [1300, true, "focus gained (+1 skipped)"],
        [1700, false, "focus lost"],
    ];
    let throttle = { lastFocusLog: 0, focusBurst: 0 };
    for (const [offset, gained, expected] of steps) {
        const step = focusLogStep(throttle, gained, start + offset);
        assert.equal(step.line, expected, `at +${offset}`);
        throttle = step;
    }
});
