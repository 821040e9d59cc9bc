// Memory over a long run: the program with three bars showing every window (20 listed windows, the "all"
// mode) beside the reference shell's three views polling a list of 20 windows as often, both started at
// once and left idle. Every minute it prints each process's private dirty memory (the pages it has
// written and no other process maps), and at the end each process's growth after the first minutes, for
// both, with their ratio. That memory rises and falls as the engine collects and hands memory back, so
// each minute counts by its floor (the least of samples taken every ten seconds) and the growth by the
// floors of successive stretches of minutes, which do not move unless something is kept.
//   NIVOLET_SOAK_MINUTES          length of the run (default 30)
//   NIVOLET_SOAK_WARMUP_MINUTES   minutes left out of the growth (default 5)
//   NIVOLET_SOAK_STRETCH_MINUTES  minutes of each stretch whose floor counts (default 5)
import { spawn } from "node:child_process";
import { setTimeout as pause } from "node:timers/promises";
import { until } from "../tests/e2e/support/program.mjs";
import { LISTED_WINDOWS, withIdleBars, withPollingReference } from "./support/idle-bars.mjs";
import { ended, family, loadAverage, privateByKind, processInfo } from "./support/processes.mjs";

const MINUTES = Number(process.env.NIVOLET_SOAK_MINUTES || 30);
const WARMUP_MINUTES = Number(process.env.NIVOLET_SOAK_WARMUP_MINUTES || 5);
const STRETCH_MINUTES = Number(process.env.NIVOLET_SOAK_STRETCH_MINUTES || 5);
const SAMPLES_PER_MINUTE = 6;
// Starting a desktop of 20 windows and three bars takes a while on a busy machine.
const START_LIMIT_MS = 180000;
const START_CHECK_MS = 200;
const MINUTE_MS = 60000;
const GOAL_KIB_PER_HOUR = 1024;
const WEB_PROCESS = "WebKitWebProces"; // as the kernel shortens the name
const SIDES = ["program", "reference"];
const binary = process.env.NIVOLET_BINARY;
const reference = process.env.NIVOLET_REFERENCE_BINARY;
if (!binary || !reference) throw new Error("NIVOLET_BINARY and NIVOLET_REFERENCE_BINARY name the two programs");
if (MINUTES < WARMUP_MINUTES + 2 * STRETCH_MINUTES) {
  throw new Error("the run must hold its warm-up and at least two stretches");
}

// The reference runs on a display of its own, so that its windows are no tabs of the program's bars.
async function ownDisplay() {
  const server = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"], {
    stdio: ["ignore", "ignore", "ignore", "pipe"],
  });
  let written = "";
  server.stdio[3].on("data", (chunk) => { written += chunk; });
  const number = await until(() => /^\d+\n/.test(written) && written.trim(), "a display for the reference");
  return { display: `:${number}`, stop: () => ended(server) };
}

// Private dirty memory of each process of a family by name, in KiB; processes of one name are added up.
async function sample(pids) {
  const byName = {};
  for (const pid of pids) {
    const info = await processInfo(pid).catch(() => null);
    if (info) byName[info.name] = (byName[info.name] ?? 0) + info.privateDirtyKiB;
  }
  return byName;
}

async function webProcessKinds(child) {
  for (const pid of await family(child.pid)) {
    const info = await processInfo(pid).catch(() => null);
    if (info?.name === WEB_PROCESS) return privateByKind(pid);
  }
  return null;
}

const floorOf = (samples) => {
  const floor = {};
  for (const byName of samples) {
    for (const [name, kib] of Object.entries(byName)) floor[name] = Math.min(floor[name] ?? Infinity, kib);
  }
  return floor;
};

// Least-squares slope of [minute, KiB] points, in KiB per hour.
function slopePerHour(points) {
  const n = points.length;
  const meanX = points.reduce((s, [x]) => s + x, 0) / n;
  const meanY = points.reduce((s, [, y]) => s + y, 0) / n;
  const numerator = points.reduce((s, [x, y]) => s + (x - meanX) * (y - meanY), 0);
  const denominator = points.reduce((s, [x]) => s + (x - meanX) ** 2, 0);
  return (numerator / denominator) * 60;
}

const watching = {};
let stopped = false;
// A run stopped early (Ctrl+C) still ends both programs and prints what it has.
let interrupted = false;
for (const signal of ["SIGINT", "SIGTERM"]) process.once(signal, () => { interrupted = true; });
async function watch(side, child) {
  watching[side] = child;
  while (!stopped) await pause(100);
}

const show = (byName) => Object.entries(byName).map(([name, kib]) => `${name} ${kib}`).join(", ");
const showKinds = (kinds) => (kinds ? Object.entries(kinds).map(([kind, kib]) => `${kind} ${kib}`).join(", ") : "?");

console.log(`load average at the start: ${await loadAverage()}`);
console.log(`${MINUTES} minutes; each minute's floor of private dirty memory in KiB (program: three bars, ${LISTED_WINDOWS} ` +
  `listed windows, "all" mode; reference: three views polling a list of ${LISTED_WINDOWS} windows)`);
const display = await ownDisplay();
let startFailure = null;
const runs = [
  withIdleBars(binary, (child) => watch("program", child)),
  withPollingReference(reference, (child) => watch("reference", child), { DISPLAY: display.display }),
].map((run) => run.catch((error) => { startFailure ??= error; }));
const floors = { program: [], reference: [] };
const kinds = { program: [], reference: [] };
try {
  for (const deadline = Date.now() + START_LIMIT_MS; !(watching.program && watching.reference);) {
    if (startFailure) throw startFailure;
    if (Date.now() > deadline) throw new Error("the program and the reference did not both start");
    await pause(START_CHECK_MS);
  }
  // Samples are taken on the clock, so that the time they take does not stretch the minutes.
  const started = Date.now();
  for (let minute = 1; minute <= MINUTES && !interrupted; minute += 1) {
    const samples = { program: [], reference: [] };
    // the processes of each family, looked up once a minute (a process the engine starts again is found)
    const pids = {};
    for (const side of SIDES) pids[side] = await family(watching[side].pid);
    for (let i = 1; i <= SAMPLES_PER_MINUTE && !interrupted; i += 1) {
      await pause(Math.max(0, started + (minute - 1 + i / SAMPLES_PER_MINUTE) * MINUTE_MS - Date.now()));
      for (const side of SIDES) {
        const child = watching[side];
        if (child.exitCode !== null || child.signalCode !== null) throw new Error(`the ${side} ended in minute ${minute}`);
        samples[side].push(await sample(pids[side]));
      }
    }
    if (interrupted) break;
    for (const side of SIDES) floors[side].push([minute, floorOf(samples[side])]);
    if (minute === WARMUP_MINUTES || minute === MINUTES) {
      for (const side of SIDES) kinds[side].push([minute, await webProcessKinds(watching[side])]);
    }
    console.log(`  ${String(minute).padStart(3)} min  program: ${show(floors.program.at(-1)[1])}  |  ` +
      `reference: ${show(floors.reference.at(-1)[1])}`);
  }
} finally {
  stopped = true;
  await Promise.allSettled(runs);
  await display.stop();
}

const measuredMinutes = floors.program.length - WARMUP_MINUTES;
if (measuredMinutes < 2 * STRETCH_MINUTES) {
  console.log(`stopped after ${floors.program.length} minutes, too early for a growth of its stretches`);
  process.exit(1);
}

// Each process's floor over each stretch after the warm-up, and the growth they show.
const growth = {};
for (const side of SIDES) {
  growth[side] = {};
  const measured = floors[side].filter(([minute]) => minute > WARMUP_MINUTES);
  for (const name of Object.keys(measured.at(-1)[1])) {
    const series = measured.filter(([, f]) => f[name] !== undefined).map(([m, f]) => [m, f[name]]);
    const stretches = [];
    for (let start = 0; start + STRETCH_MINUTES <= series.length; start += STRETCH_MINUTES) {
      const stretch = series.slice(start, start + STRETCH_MINUTES);
      stretches.push([stretch[0][0] + (STRETCH_MINUTES - 1) / 2, Math.min(...stretch.map(([, kib]) => kib))]);
    }
    growth[side][name] = { stretches, perHour: slopePerHour(stretches), minuteSlope: slopePerHour(series) };
  }
}
console.log(`floors of each ${STRETCH_MINUTES}-minute stretch after the first ${WARMUP_MINUTES} minutes, KiB, ` +
  "and their growth (least squares; beside it that of the minutes' floors), KiB per hour:");
for (const side of SIDES) {
  for (const [name, g] of Object.entries(growth[side])) {
    console.log(`  ${side.padEnd(9)} ${name.padEnd(16)} ${g.stretches.map(([, kib]) => kib).join(" ")}  ` +
      `${g.perHour.toFixed(0)} KiB/h (minutes: ${g.minuteSlope.toFixed(0)} KiB/h)`);
  }
}
for (const side of SIDES) {
  for (const [minute, k] of kinds[side]) console.log(`  ${side} web process at minute ${minute}: ${showKinds(k)} KiB`);
}
const programWeb = growth.program[WEB_PROCESS];
const referenceWeb = growth.reference[WEB_PROCESS];
if (programWeb && referenceWeb) {
  const last = (g) => g.stretches.at(-1)[1];
  const ratio = referenceWeb.perHour > 0 ? (programWeb.perHour / referenceWeb.perHour).toFixed(2) : "n/a (the reference does not grow)";
  console.log(`web process growth: program ${programWeb.perHour.toFixed(0)} KiB/h, reference ${referenceWeb.perHour.toFixed(0)} KiB/h, ` +
    `ratio ${ratio}; last floor ${last(programWeb)} against ${last(referenceWeb)} KiB ` +
    `(ratio ${(last(programWeb) / last(referenceWeb)).toFixed(2)}); goal under ${GOAL_KIB_PER_HOUR} KiB/h`);
}
console.log(`load average at the end: ${await loadAverage()}`);
