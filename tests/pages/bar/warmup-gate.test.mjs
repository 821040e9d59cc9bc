// The warm-up gate of "main" against a scripted back end on a virtual clock.
import { test } from "node:test";
import assert from "node:assert/strict";

import { isCalm, loadLine, warmupGate } from "../../../src/bar/warmup-gate.js";
import { virtualClock } from "../support/virtual-clock.mjs";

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
