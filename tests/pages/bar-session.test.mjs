import { test } from "node:test";
import assert from "node:assert/strict";

import {
    BAR_WINDOW_OPTIONS,
    barsWith,
    barsWithout,
    focusLogStep,
    isBarLabel,
    isCalm,
    loadLine,
    newBarLabel,
    newBarPosition,
    parseBars,
    pressStartsDrag,
    restoreBars,
    warmupGate,
} from "../../src/main.js";
import { virtualClock } from "./support/virtual-clock.mjs";

const WAITING = "시스템 안정화 대기 중…";

// Runs the gate against a back end that answers `answers` in turn ({ error } rejects), each after
// `latency` ms; records each system_load call's time after the start, the hints and the log lines.
async function runGate(answers, latency = 0) {
    const clock = virtualClock();
    const queue = [...answers];
    const callTimes = [];
    const hints = [];
    const lines = [];
    await warmupGate({
        invoke: async (command) => {
            assert.equal(command, "system_load");
            callTimes.push(clock.elapsed());
            await clock.sleep(latency);
            const answer = queue.shift();
            if (answer === undefined) throw new Error("more samples asked for than scripted");
            if ("error" in answer) throw answer.error;
            return answer;
        },
        sleep: clock.sleep,
        now: clock.now,
        setHint: (text) => hints.push(text),
        logEvent: (level, message) => lines.push(`${level} ${message}`),
    });
    return { callTimes, hints, lines, elapsed: clock.elapsed(), unused: queue.length };
}

const load = (cpu, uptime = 60, mem = 40) => ({ cpu, mem, uptime });
const busy = (n) => Array.from({ length: n }, () => load(70));

test("the warm-up gate", async () => {
    const cases = [
        {
            name: "up for more than 180 s: one line and no wait",
            answers: [load(-1, 180), load(12.5, 181, 49.4)],
            callTimes: [0, 300],
            hints: [],
            lines: ["INFO system_load cpu=13% mem=49% uptime=181s"],
            elapsed: 300,
        },
        {
            name: "no second sample: the gate ends",
            answers: [load(-1), { error: "probe failed" }],
            callTimes: [0, 300],
            hints: [],
            lines: ["INFO system_load cpu=?% mem=?% uptime=?s"],
            elapsed: 300,
        },
        {
            name: "a failed baseline call is ignored",
            answers: [{ error: "probe failed" }, load(5, 500)],
            callTimes: [0, 300],
            hints: [],
            lines: ["INFO system_load cpu=5% mem=40% uptime=500s"],
            elapsed: 300,
        },
        {
            name: "40, 60, 40, 40: calm after the last two",
            answers: [load(-1), load(90, 180), load(40), load(60), load(40), load(40)],
            callTimes: [0, 300, 1800, 3300, 4800, 6300],
            hints: [WAITING, ""],
            lines: ["INFO system_load cpu=90% mem=40% uptime=180s", "INFO warmup done +6s cpu=40%"],
            elapsed: 6300,
        },
        {
            name: "-1 is no figure and never calm; 50 is not calm",
            answers: [load(-1), load(-1), load(-1), load(10), load(50), load(49.9), load(0)],
            callTimes: [0, 300, 1800, 3300, 4800, 6300, 7800],
            hints: [WAITING, ""],
            lines: ["INFO system_load cpu=-1% mem=40% uptime=60s", "INFO warmup done +8s cpu=0%"],
            elapsed: 7800,
        },
        {
            name: "a failed sample in the wait resets the count",
            answers: [load(-1), load(80), load(20), { error: "probe failed" }, load(20), load(30)],
            callTimes: [0, 300, 1800, 3300, 4800, 6300],
            hints: [WAITING, ""],
            lines: ["INFO system_load cpu=80% mem=40% uptime=60s", "INFO warmup done +6s cpu=30%"],
            elapsed: 6300,
        },
        {
            name: "a busy system: nineteen samples, then the 30 s cap, with no sample at 30 s",
            answers: [load(-1), load(70), ...busy(19)],
            callTimes: [0, 300, ...Array.from({ length: 19 }, (_, i) => 300 + 1500 * (i + 1))],
            hints: [WAITING, ""],
            lines: ["INFO system_load cpu=70% mem=40% uptime=60s", "INFO warmup done +30s cpu=70%"],
            elapsed: 30300,
        },
        {
            name: "the cap after a failed last sample reports no figure",
            answers: [load(-1), load(70), ...busy(18), { error: "probe failed" }],
            callTimes: [0, 300, ...Array.from({ length: 19 }, (_, i) => 300 + 1500 * (i + 1))],
            hints: [WAITING, ""],
            lines: ["INFO system_load cpu=70% mem=40% uptime=60s", "INFO warmup done +30s cpu=?%"],
            elapsed: 30300,
        },
        {
            // the wait starts at 500, after the two first samples of 100 ms each
            name: "slow samples: none is started once 30 s have passed",
            latency: 100,
            answers: [load(-1), load(70), ...busy(18)],
            callTimes: [0, 400, ...Array.from({ length: 18 }, (_, i) => 500 + 1500 + 1600 * i)],
            hints: [WAITING, ""],
            lines: ["INFO system_load cpu=70% mem=40% uptime=60s", "INFO warmup done +30s cpu=70%"],
            elapsed: 500 + 30300,
        },
    ];
    for (const { name, answers, latency, ...expected } of cases) {
        const outcome = await runGate(answers, latency);
        assert.deepEqual(outcome, { ...expected, unused: 0 }, name);
    }
});

test("calm samples and the load line's figures", () => {
    const calm = [
        [load(0), true],
        [load(49.99), true],
        [load(50), false],
        [load(-1), false],
        [{ mem: 3 }, false],
        [null, false],
    ];
    for (const [sample, expected] of calm) assert.equal(isCalm(sample), expected, JSON.stringify(sample));
    const lines = [
        [{ cpu: 0.5, mem: 99.5, uptime: 7 }, "system_load cpu=1% mem=100% uptime=7s"],
        [{ cpu: -1, mem: -1, uptime: 0 }, "system_load cpu=-1% mem=-1% uptime=0s"],
        [{ cpu: "high", uptime: 3 }, "system_load cpu=?% mem=?% uptime=3s"],
        [null, "system_load cpu=?% mem=?% uptime=?s"],
    ];
    for (const [sample, expected] of lines) assert.equal(loadLine(sample), expected);
});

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

test("which presses start a drag", () => {
    const el = (tagName, ...classes) => ({ tagName, classes });
    const tabPath = [el("DIV", "tab", "active"), el("DIV", "tabs")];
    const cases = [
        ["the strip itself and its bottom padding", 0, [], true],
        ["the grip", 0, [el("DIV", "grip")], true],
        ["the tab strip between tabs", 0, [el("DIV", "tabs")], true],
        ["the button group's own background", 0, [el("DIV", "wctrl")], true],
        ["a tab", 0, tabPath, false],
        ["a tab's label", 0, [el("SPAN", "lbl"), ...tabPath], false],
        ["a tab's close mark", 0, [el("SPAN", "tclose"), ...tabPath], false],
        ["a tab's icon", 0, [el("IMG", "ico"), ...tabPath], false],
        ["a docking icon", 0, [el("rect"), el("svg"), el("DIV", "dock")], false],
        ["a tool button", 0, [el("DIV", "tbtn"), el("DIV", "wctrl")], false],
        ["the close button", 0, [el("DIV", "wbtn", "close"), el("DIV", "wctrl")], false],
        ["an input field", 0, [el("INPUT")], false],
        ["a text area", 0, [el("textarea")], false],
        ["a selection list", 0, [el("SELECT")], false],
        ["a link", 0, [el("SPAN"), el("A")], false],
        ["the grip, middle button", 1, [el("DIV", "grip")], false],
        ["the grip, secondary button", 2, [el("DIV", "grip")], false],
    ];
    for (const [name, button, path, expected] of cases) assert.equal(pressStartsDrag(button, path), expected, name);
});
