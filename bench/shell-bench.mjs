// Measures the real program under Xvfb beside the reference shell (bench/reference-shell: the smallest
// shell of the same engine with the same settings), started in the same run: spawn to the first page
// loaded (program: the bar page; reference: its one view), the command round trip page → back end → page,
// the memory (PSS) with three windows against the reference's three views, and the processor time while
// idle: the program with three bars and 20 listed windows against the reference's three views polling a
// fixed list of 20 windows as often.
import { spawn } from "node:child_process";
import { readFile, readdir } from "node:fs/promises";
import { setTimeout as pause } from "node:timers/promises";
import { makeHome, startPlain, until } from "../tests/e2e/support/program.mjs";
import { WebDriver } from "../tests/e2e/support/webdriver.mjs";
import { mainHandle } from "./support/bar-handle.mjs";
import { LISTED_WINDOWS, POLL_MS, withIdleBars, withPollingReference } from "./support/idle-bars.mjs";
import { cpuTicks, ended, family, loadAverage as load, processInfo } from "./support/processes.mjs";

const STARTS = Number(process.env.NIVOLET_BENCH_STARTS || 5);
const MEMORY_RUNS = Number(process.env.NIVOLET_BENCH_MEMORY_RUNS || 3);
const IDLE_SECONDS = Number(process.env.NIVOLET_BENCH_IDLE_SECONDS || 60);
const ROUND_TRIPS = 1000;
// The page's clock counts whole milliseconds, so the calls are timed in blocks of this many.
const BLOCK = 10;
const SETTLE_MS = Number(process.env.NIVOLET_BENCH_SETTLE_MS || 5000);
const START_GOAL = 1.15;
const MEMORY_GOAL = 1.0;
const binary = process.env.NIVOLET_BINARY;
const reference = process.env.NIVOLET_REFERENCE_BINARY;
if (!reference) throw new Error("NIVOLET_REFERENCE_BINARY names the reference shell");
const TICKS_PER_SECOND = 100;

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const percentile = (values, p) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(values.length * p))];
const mb = (kib) => (kib / 1024).toFixed(1);
const list = (values, digits = 0) => values.map((v) => v.toFixed(digits)).join(", ");

async function firstHandle(wd) {
  return until(async () => (await wd.handles())[0], "the reference's view");
}

// Both are timed alike: from just before the driver is asked for a session (it starts the program then)
// to the end of the page's load event, on the page's own clock, with the start of the page's navigation
// between.
async function timedStart({ program, browserName, args, findHandle, measureMore }) {
  const home = await makeHome();
  const wd = await WebDriver.start({ binary: program, args, env: home.env, browserName });
  try {
    await wd.switchTo(await findHandle(wd));
    const loaded = await wd.evaluate(`
      if (document.readyState !== "complete") await new Promise((r) => window.addEventListener("load", r, { once: true }));
      const [navigation] = performance.getEntriesByType("navigation");
      return { origin: performance.timeOrigin, load: navigation.loadEventEnd };`);
    const result = {
      loadedMs: loaded.ok.origin + loaded.ok.load - wd.requestedAt,
      navigationMs: loaded.ok.origin - wd.requestedAt,
    };
    if (measureMore) {
      const trips = await wd.evaluate(`
        const api = window.__NIVOLET__;
        const blocks = [];
        const started = performance.now();
        for (let b = 0; b < ${ROUND_TRIPS / BLOCK}; b += 1) {
          const t = performance.now();
          for (let i = 0; i < ${BLOCK}; i += 1) await api.invoke("app_version");
          blocks.push((performance.now() - t) / ${BLOCK});
        }
        return { blocks, mean: (performance.now() - started) / ${ROUND_TRIPS} };`);
      result.roundTrips = trips.ok;
    }
    return result;
  } finally {
    await wd.quit();
    await home.remove();
  }
}

const programStart = (measureMore) =>
  timedStart({ program: binary, browserName: "Nivolet", args: ["--automation"], findHandle: mainHandle, measureMore });
const referenceStart = () =>
  timedStart({ program: reference, browserName: "Reference", args: ["--automation"], findHandle: firstHandle });

async function startBanner(home) {
  const logs = `${home.dataFolder}/logs`;
  for (const file of await readdir(logs).catch(() => [])) {
    if ((await readFile(`${logs}/${file}`, "utf8")).includes("started ===")) return true;
  }
  return false;
}

// The processes of a started family once it is ready and has settled; libraries shared with other
// processes count only partly in PSS, so each is measured with nothing else of the engine running.
async function settledMemory(child, ready) {
  await until(ready, "ready to measure");
  await pause(SETTLE_MS);
  const processes = [];
  for (const pid of await family(child.pid)) processes.push(await processInfo(pid));
  return { processes, pssKiB: processes.reduce((sum, p) => sum + p.pssKiB, 0) };
}

async function programMemory() {
  const home = await makeHome();
  const program = startPlain(home);
  try {
    return await settledMemory(program.child, () => startBanner(home));
  } finally {
    await ended(program.child);
    await home.remove();
  }
}

async function referenceMemory() {
  const home = await makeHome();
  const child = spawn(reference, ["--views", "3"], { env: home.env, stdio: ["ignore", "pipe", "ignore"] });
  let output = "";
  child.stdout.on("data", (chunk) => { output += chunk; });
  try {
    return await settledMemory(child, async () => output.includes("loaded 3"));
  } finally {
    await ended(child);
    await home.remove();
  }
}

// Processor time per minute of each process of a settled family over IDLE_SECONDS.
async function idleUse(child) {
  await pause(SETTLE_MS);
  const pids = await family(child.pid);
  const before = await cpuTicks(pids);
  await pause(IDLE_SECONDS * 1000);
  const after = await cpuTicks(pids);
  // A family that ended meanwhile has no figure; what ended it is printed instead.
  if (child.exitCode !== null || child.signalCode !== null) return { ended: child.signalCode ?? `code ${child.exitCode}` };
  const perProcess = [];
  for (const pid of pids) {
    const used = (after.get(pid) ?? 0) - (before.get(pid) ?? 0);
    const name = (await readFile(`/proc/${pid}/comm`, "utf8").catch(() => "?")).trim();
    perProcess.push({ pid, name, msPerMinute: (used * 1000) / TICKS_PER_SECOND / (IDLE_SECONDS / 60) });
  }
  return { perProcess };
}

const referenceIdleCpu = () => withPollingReference(reference, idleUse);

// The program idling on a desktop with a window manager: three bars showing every window (20 listed
// windows of other programs), measured between their polls for IDLE_SECONDS.
const idleCpu = () => withIdleBars(binary, idleUse);

console.log(`load average at the start: ${await load()} (${(await readFile("/proc/cpuinfo", "utf8")).match(/^processor/gm).length} processors)`);
// Alternating, so that both see the same load.
const programLoads = [];
const referenceLoads = [];
const programNavigations = [];
const referenceNavigations = [];
let detail;
for (let run = 0; run < STARTS; run += 1) {
  const referenceResult = await referenceStart();
  referenceLoads.push(referenceResult.loadedMs);
  referenceNavigations.push(referenceResult.navigationMs);
  const result = await programStart(run === STARTS - 1);
  programLoads.push(result.loadedMs);
  programNavigations.push(result.navigationMs);
  if (result.roundTrips) detail = result;
}
const programMemories = [];
const referenceMemories = [];
for (let run = 0; run < MEMORY_RUNS; run += 1) {
  referenceMemories.push(await referenceMemory());
  programMemories.push(await programMemory());
}
const referenceIdle = IDLE_SECONDS > 0 ? await referenceIdleCpu() : null;
const idle = IDLE_SECONDS > 0 ? await idleCpu() : null;

const startRatio = median(programLoads) / median(referenceLoads);
console.log(`spawn to first page loaded, median over ${STARTS} starts each:`);
console.log(`  program (bar page):      ${median(programLoads).toFixed(0)} ms (${list(programLoads)} ms)`);
console.log(`  reference (one view):    ${median(referenceLoads).toFixed(0)} ms (${list(referenceLoads)} ms)`);
console.log(`  ratio ${startRatio.toFixed(2)} (goal ≤ ${START_GOAL.toFixed(2)})`);
// Where the time goes: up to the page's navigation (the processes starting), and the page's own load.
const split = (navigations, loads) =>
  `${median(navigations).toFixed(0)} ms to the navigation, ${median(loads.map((load, i) => load - navigations[i])).toFixed(0)} ms loading the page`;
console.log(`  program:   ${split(programNavigations, programLoads)}`);
console.log(`  reference: ${split(referenceNavigations, referenceLoads)}`);
console.log(`command round trip (app_version, ${ROUND_TRIPS} sequential, timed in blocks of ${BLOCK}): ` +
  `median ${median(detail.roundTrips.blocks).toFixed(3)} ms, p95 ${percentile(detail.roundTrips.blocks, 0.95).toFixed(3)} ms, ` +
  `mean ${detail.roundTrips.mean.toFixed(3)} ms; goal median < 1 ms`);

const medianRun = (runs) => [...runs].sort((a, b) => a.pssKiB - b.pssKiB)[Math.floor(runs.length / 2)];
const programMedian = medianRun(programMemories);
const referenceMedian = medianRun(referenceMemories);
const memoryRatio = programMedian.pssKiB / referenceMedian.pssKiB;
console.log(`memory (PSS) with three windows, median over ${MEMORY_RUNS} starts each:`);
console.log(`  program (main, settings, update): ${mb(programMedian.pssKiB)} MB (${list(programMemories.map((m) => m.pssKiB / 1024), 1)} MB)`);
for (const p of programMedian.processes) console.log(`    ${p.name}: ${mb(p.pssKiB)} MB PSS, ${mb(p.rssKiB)} MB RSS`);
console.log(`  reference (three views):          ${mb(referenceMedian.pssKiB)} MB (${list(referenceMemories.map((m) => m.pssKiB / 1024), 1)} MB)`);
for (const p of referenceMedian.processes) console.log(`    ${p.name}: ${mb(p.pssKiB)} MB PSS, ${mb(p.rssKiB)} MB RSS`);
console.log(`  ratio ${memoryRatio.toFixed(2)} (goal ≤ ${MEMORY_GOAL.toFixed(2)})`);

if (idle) {
  const sum = (use) => use.perProcess.reduce((total, p) => total + p.msPerMinute, 0);
  const show = (title, use) => {
    if (use.ended) {
      console.log(`  ${title}: ended while measured (${use.ended})`);
      return;
    }
    console.log(`  ${title}: ${sum(use).toFixed(0)}`);
    for (const p of use.perProcess) console.log(`    ${p.name}: ${p.msPerMinute.toFixed(0)}`);
  };
  console.log(`processor time while idle, over ${IDLE_SECONDS} s each, in ms per minute:`);
  show(`program (three bars, ${LISTED_WINDOWS} listed windows)`, idle);
  show(`reference (three views polling a list of ${LISTED_WINDOWS} windows every ${POLL_MS} ms)`, referenceIdle);
  if (!idle.ended && !referenceIdle.ended) console.log(`  ratio ${(sum(idle) / sum(referenceIdle)).toFixed(2)}`);
}
console.log(`load average at the end: ${await load()}`);
