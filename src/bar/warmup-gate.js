// The warm-up gate of "main" and its log lines: the system-load samples it takes and when it stops waiting.

import { HINT } from "./hint-line.js";

const LOAD_BASELINE_PAUSE_MS = 300;
const WARMUP_UPTIME_LIMIT_S = 180;
const WARMUP_SAMPLE_MS = 1500;
const WARMUP_CAP_MS = 30000;
const CALM_CPU_PERCENT = 50;
const CALM_SAMPLES_NEEDED = 2;

function figure(value) {
    return typeof value === "number" && Number.isFinite(value) ? String(Math.round(value)) : "?";
}

export function loadLine(sample) {
    return `system_load cpu=${figure(sample?.cpu)}% mem=${figure(sample?.mem)}% uptime=${figure(sample?.uptime)}s`;
}

export function warmupDoneLine(elapsedMs, sample) {
    return `warmup done +${Math.round(elapsedMs / 1000)}s cpu=${figure(sample?.cpu)}%`;
}

// A cpu of -1 means no figure, which is not calm.
export function isCalm(sample) {
    return typeof sample?.cpu === "number" && sample.cpu >= 0 && sample.cpu < CALM_CPU_PERCENT;
}

// Right after a boot, "main" holds its heavy start work back until the processor has calmed down: two
// samples in a row below 50 %, 1500 ms apart, for at most 30 s.
export async function warmupGate({ invoke, sleep, now, setHint, logEvent }) {
    const sample = async () => {
        try {
            const answer = await invoke("system_load");
            return answer && typeof answer === "object" ? answer : null;
        } catch {
            return null;
        }
    };
    await sample(); // only sets the baseline
    await sleep(LOAD_BASELINE_PAUSE_MS);
    let last = await sample();
    logEvent("INFO", loadLine(last));
    if (!last || last.uptime > WARMUP_UPTIME_LIMIT_S) return;

    setHint(HINT.warmingUp);
    const startedAt = now();
    let calm = 0;
    while (now() - startedAt < WARMUP_CAP_MS) {
        await sleep(WARMUP_SAMPLE_MS);
        // The cap may have passed during the pause: the wait ends without one more sample.
        if (now() - startedAt >= WARMUP_CAP_MS) break;
        last = await sample();
        calm = isCalm(last) ? calm + 1 : 0;
        if (calm >= CALM_SAMPLES_NEEDED) break;
    }
    setHint("");
    logEvent("INFO", warmupDoneLine(now() - startedAt, last));
}
