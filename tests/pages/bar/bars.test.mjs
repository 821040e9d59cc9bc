// Further bars: labels, positions, window options, the remembered list and its reopening.
import { test } from "node:test";
import assert from "node:assert/strict";

import {
    BAR_WINDOW_OPTIONS,
    barsWith,
    barsWithout,
    isBarLabel,
    newBarLabel,
    newBarPosition,
    parseBars,
    restoreBars,
} from "../../../src/bar/bars.js";
import { virtualClock } from "../support/virtual-clock.mjs";

test("restoring the remembered bars: 300 ms apart, existing ones skipped but paced, only bar labels", async () => {
    const cases = [
        {
            name: "three labels, two pauses",
            labels: ["bar-a", "bar-b", "bar-c"],
            existing: [],
            events: [["create", "bar-a"], ["sleep", 300], ["create", "bar-b"], ["sleep", 300], ["create", "bar-c"]],
        },
        {
            name: "an existing label is skipped but keeps its pause",
            labels: ["bar-a", "bar-b", "bar-c"],
            existing: ["bar-b"],
            events: [["create", "bar-a"], ["sleep", 300], ["sleep", 300], ["create", "bar-c"]],
        },
        {
            name: "entries that are no bar labels are left out",
            labels: ["ad_banner", "bar-", "main", "update", "settings", "bar-1234567", "BAR-X", 7, null, "bar-zz"],
            existing: [],
            events: [["create", "bar-"], ["sleep", 300], ["create", "bar-zz"]],
        },
        {
            name: "a bar that fails to open does not stop the others",
            labels: ["bar-bad", "bar-ok"],
            existing: [],
            events: [["fail", "bar-bad"], ["sleep", 300], ["create", "bar-ok"]],
        },
        { name: "nothing remembered", labels: [], existing: [], events: [] },
    ];
    for (const { name, labels, existing, events } of cases) {
        const clock = virtualClock();
        await restoreBars(labels, {
            createBar: async (label) => {
                if (label === "bar-bad") {
                    clock.record("fail", label);
                    throw "window creation failed";
                }
                if (!existing.includes(label)) clock.record("create", label);
            },
            sleep: clock.sleep,
        });
        assert.deepEqual(clock.events, events, name);
    }
});

test("new bar labels: bar- and up to six base-36 digits of the fraction", () => {
    const cases = [
        [0, "bar-"],
        [0.5, "bar-i"],
        [1 / 36, "bar-1"],
        [35 / 36, "bar-z"],
        [10 / 36 + 11 / 36 ** 2, "bar-ab"],
        [1 / 3, "bar-c"],
        [1 / 7, "bar-555555"],
    ];
    for (const [fraction, expected] of cases) {
        assert.equal(newBarLabel(fraction), expected, String(fraction));
        assert.ok(isBarLabel(newBarLabel(fraction)));
    }
    for (let i = 0; i < 200; i++) assert.ok(isBarLabel(newBarLabel(Math.random())));
});

test("the bar label form", () => {
    const cases = [
        ["bar-", true],
        ["bar-k2x9", true],
        ["bar-a1b2c3", true],
        ["bar-a1b2c3d", false],
        ["bar", false],
        ["bar-A", false],
        ["bar-a_b", false],
        ["bar-a\n", false],
        ["xbar-a", false],
        ["main", false],
        ["ad_banner", false],
        ["update", false],
        [42, false],
        [null, false],
    ];
    for (const [label, expected] of cases) assert.equal(isBarLabel(label), expected, JSON.stringify(label));
});

test("a new bar opens 36 right of and 44 below its parent, in logical pixels", () => {
    const cases = [
        [{ x: 150, y: 75 }, 1.25, { x: 156, y: 104 }],
        [{ x: 0, y: 0 }, 1, { x: 36, y: 44 }],
        [{ x: 3000, y: 1500 }, 1.5, { x: 2036, y: 1044 }],
        [{ x: -1920, y: 10 }, 1, { x: -1884, y: 54 }],
        // halves round upward
        [{ x: 5, y: 3 }, 2, { x: 39, y: 46 }],
        [{ x: -5, y: -3 }, 2, { x: 34, y: 43 }],
    ];
    for (const [outer, scale, expected] of cases) {
        assert.deepEqual(newBarPosition(outer, scale), expected, `${JSON.stringify(outer)} @ ${scale}`);
    }
});

test("a further bar's window options", () => {
    assert.deepEqual(BAR_WINDOW_OPTIONS, {
        url: "index.html",
        width: 900,
        height: 36,
        decorations: false,
        alwaysOnTop: true,
        resizable: true,
        focus: false,
        title: "Nivolet",
    });
});

test("the remembered bars: unreadable text is an empty list; add appends once, remove drops every copy", () => {
    const reads = [
        [null, []],
        ["", []],
        ["[", []],
        ['{"bar-a":1}', []],
        ['"bar-a"', []],
        ["[]", []],
        ['["bar-a","bar-b"]', ["bar-a", "bar-b"]],
    ];
    for (const [text, expected] of reads) assert.deepEqual(parseBars(text), expected, String(text));

    const adds = [
        [[], "bar-a", ["bar-a"]],
        [["bar-a"], "bar-a", ["bar-a"]],
        [["bar-a", "bar-b"], "bar-c", ["bar-a", "bar-b", "bar-c"]],
    ];
    for (const [list, label, expected] of adds) assert.deepEqual(barsWith(list, label), expected);
    const removes = [
        [["bar-a", "bar-b", "bar-a"], "bar-a", ["bar-b"]],
        [["bar-b"], "bar-a", ["bar-b"]],
        [[], "bar-a", []],
    ];
    for (const [list, label, expected] of removes) assert.deepEqual(barsWithout(list, label), expected);
});
