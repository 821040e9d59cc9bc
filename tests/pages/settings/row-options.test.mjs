// What a registered row's option lists show.
import { test } from "node:test";
import assert from "node:assert/strict";

import { alignOpacity, rowPresets } from "../../../src/settings/row-options.js";

test("a row's lists show absent or unknown options as close, fill and left", () => {
    const cases = [
        [{}, { closeAction: "close", sizeMode: "fill", align: "left" }],
        [{ closeAction: "minimize" }, { closeAction: "minimize", sizeMode: "fill", align: "left" }],
        [{ sizeMode: "keep", align: "center" }, { closeAction: "close", sizeMode: "keep", align: "center" }],
        [{ align: "right" }, { closeAction: "close", sizeMode: "fill", align: "right" }],
        [{ closeAction: "explode", sizeMode: "huge", align: "up" }, { closeAction: "close", sizeMode: "fill", align: "left" }],
        [{ closeAction: "", sizeMode: null, align: 3 }, { closeAction: "close", sizeMode: "fill", align: "left" }],
    ];
    for (const [row, expected] of cases) assert.deepEqual(rowPresets(row), expected, JSON.stringify(row));
});

test("the alignment list is dimmed unless the size is keep", () => {
    assert.deepEqual(["keep", "fill", undefined].map(alignOpacity), ["1", "0.35", "0.35"]);
});
