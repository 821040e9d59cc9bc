// Detachment and which follow and rectangle answers count.
import { test } from "node:test";
import assert from "node:assert/strict";

import { followAnswerAccepted, isMoved } from "../../../src/bar/follow.js";

test("a window counts as moved only beyond 6 pixels on one of its four sides", () => {
    const placed = { x: 100, y: 34, w: 800, h: 600 };
    const cases = [
        [{}, false],
        [{ x: 106 }, false],
        [{ x: 94 }, false],
        [{ x: 107 }, true],
        [{ x: 93 }, true],
        [{ y: 40 }, false],
        [{ y: 41 }, true],
        [{ w: 806 }, false],
        [{ w: 807 }, true],
        [{ h: 593 }, true],
        [{ x: 106, y: 40, w: 794, h: 606 }, false],
    ];
    for (const [change, expected] of cases) {
        assert.equal(isMoved(placed, { ...placed, ...change }), expected, JSON.stringify(change));
    }
});

test("a follow or rectangle answer counts only for the window attached now, under the same attach", () => {
    const cases = [
        // state at the answer, ticket at the start, accepted
        [{ attachment: 2, activeHwnd: 7, attached: true }, { target: 7, attachment: 2 }, true],
        // a click on another tab was refused or is still under way: nothing changed
        [{ clickCount: 4, attachment: 2, activeHwnd: 7, attached: true }, { target: 7, attachment: 2 }, true],
        // the user clicked another tab meanwhile and that attach has landed
        [{ attachment: 3, activeHwnd: 8, attached: true }, { target: 7, attachment: 2 }, false],
        // the same window was attached again meanwhile
        [{ attachment: 3, activeHwnd: 7, attached: true }, { target: 7, attachment: 2 }, false],
        // the window turned detached meanwhile
        [{ attachment: 2, activeHwnd: 7, attached: false }, { target: 7, attachment: 2 }, false],
        // the selection was cleared (window gone or closed)
        [{ attachment: 2, activeHwnd: null, attached: false }, { target: 7, attachment: 2 }, false],
    ];
    for (const [state, ticket, expected] of cases) {
        assert.equal(followAnswerAccepted(state, ticket), expected, JSON.stringify(state));
    }
});
