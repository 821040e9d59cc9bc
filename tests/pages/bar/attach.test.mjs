// Which attach answers count when clicks overlap.
import { test } from "node:test";
import assert from "node:assert/strict";

import { attachAnswerAccepted, attachFailureShown } from "../../../src/bar/attach.js";

test("an attach's success counts unless a later click has attached its window", () => {
    const cases = [
        // clicks started, the click whose attach is in effect, the answering click, accepted
        [{ clickCount: 3, attachedClick: 0 }, { click: 3 }, true],
        // a later click was refused or has not answered yet: the earlier success counts
        [{ clickCount: 3, attachedClick: 1 }, { click: 2 }, true],
        // a later click's success landed first: the newest click wins
        [{ clickCount: 3, attachedClick: 3 }, { click: 2 }, false],
        [{ clickCount: 3, attachedClick: 2 }, { click: 2 }, false],
    ];
    for (const [state, ticket, expected] of cases) {
        assert.equal(attachAnswerAccepted(state, ticket), expected, JSON.stringify([state, ticket]));
    }
});

test("an attach's failure is shown only for the newest click", () => {
    assert.equal(attachFailureShown({ clickCount: 3, attachedClick: 1 }, { click: 3 }), true);
    assert.equal(attachFailureShown({ clickCount: 3, attachedClick: 1 }, { click: 2 }), false);
    assert.equal(attachFailureShown({ clickCount: 3, attachedClick: 3 }, { click: 1 }), false);
});
