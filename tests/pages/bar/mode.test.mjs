// The detection mode and the look of its button.
import { test } from "node:test";
import assert from "node:assert/strict";

import { MODE_ALL, MODE_REGISTERED, modeButtonLook, modeOf, nextMode } from "../../../src/bar/mode.js";

test("the detection mode and its button", () => {
    assert.equal(modeOf("all"), MODE_ALL);
    for (const stored of [null, "", "registered", "ALL", "other"]) assert.equal(modeOf(stored), MODE_REGISTERED);
    const toggles = [
        ["all", "registered"],
        ["registered", "all"],
        ["", "all"],
        ["other", "all"],
    ];
    for (const [from, to] of toggles) assert.equal(nextMode(from), to);
    assert.deepEqual(modeButtonLook("all"), { text: "≡", all: true, title: "감지 모드: 전체 창 (클릭 → 등록만)" });
    assert.deepEqual(modeButtonLook("registered"), {
        text: "★",
        all: false,
        title: "감지 모드: 등록된 프로그램만 (클릭 → 전체)",
    });
});
