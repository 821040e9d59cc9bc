// Which attach failures are shown when clicks overlap.
import { test } from "node:test";
import assert from "node:assert/strict";

import { attachFailureShown } from "../../../src/bar/attach.js";

test("an attach's failure is shown only for the newest click", () => {
    assert.equal(attachFailureShown({ clickCount: 3, attachment: 1 }, { click: 3 }), true);
    assert.equal(attachFailureShown({ clickCount: 3, attachment: 1 }, { click: 2 }), false);
    assert.equal(attachFailureShown({ clickCount: 3, attachment: 3 }, { click: 1 }), false);
});
