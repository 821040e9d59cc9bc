// Errors that mean a window refused the bar for lack of rights.
import { test } from "node:test";
import assert from "node:assert/strict";

import { isAccessDenied } from "../../../src/bar/access-denied.js";

test("access denial is recognised by code or wording anywhere in the error", () => {
    const cases = [
        ["Access is denied. (0x80070005)", true],
        ["(0x80070005)", true],
        ["액세스가 거부되었습니다. (0x80070005)", true],
        ["요청이 거부됨", true],
        ["permission denied", true],
        [new Error("denied by policy"), true],
        ["Access is Denied", false],
        ["The parameter is incorrect. (0x80070057)", false],
        ["", false],
    ];
    for (const [error, expected] of cases) assert.equal(isAccessDenied(error), expected, String(error));
});
