// Measures the real program under Xvfb: spawn to the bar page loaded, the command round trip page → back
// end → page, and the resident memory (PSS) of the program with its web processes and three windows.
import { readFile, readdir } from "node:fs/promises";
import { makeHome, startPlain, until } from "../tests/e2e/support/program.mjs";
import { WebDriver } from "../tests/e2e/support/webdriver.mjs";

const STARTS = Number(process.env.NIVOLET_BENCH_STARTS || 5);
const ROUND_TRIPS = 1000;
// The page's clock counts whole milliseconds, so the calls are timed in blocks of this many.
const BLOCK = 10;
const SETTLE_MS = 5000;
const binary = process.env.NIVOLET_BINARY;

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const percentile = (values, p) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(values.length * p))];

async function childrenOf(pid) {
  const found = [];
  for (const entry of await readdir("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    const stat = await readFile(`/proc/${entry}/stat`, "utf8").catch(() => "");
    const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
    if (Number(fields[1]) === pid) found.push(Number(entry));
  }
  return found;
}

async function descendants(pid) {
  const all = [];
  for (const child of await childrenOf(pid)) all.push(child, ...(await descendants(child)));
  return all;
}

async function processInfo(pid) {
  const name = (await readFile(`/proc/${pid}/comm`, "utf8")).trim();
  const rollup = await readFile(`/proc/${pid}/smaps_rollup`, "utf8");
  const field = (key) => Number(new RegExp(`^${key}:\\s+(\\d+) kB`, "m").exec(rollup)[1]);
  return { pid, name, pssKiB: field("Pss"), rssKiB: field("Rss") };
}

async function mainHandle(wd) {
  for (;;) {
    const handle = await wd.handleOf("main");
    if (handle) return handle;
  }
}

async function oneStart(measureMore) {
  const home = await makeHome();
  const started = Date.now();
  const wd = await WebDriver.start({ binary, args: ["--automation"], env: home.env });
  try {
    await wd.switchTo(await mainHandle(wd));
    const loaded = await wd.evaluate(`
      if (document.readyState !== "complete") await new Promise((r) => window.addEventListener("load", r, { once: true }));
      const [navigation] = performance.getEntriesByType("navigation");
      return performance.timeOrigin + navigation.loadEventEnd;`);
    // Spawn time: the driver starts the program as the session request arrives; measured from just before it.
    const result = { loadedMs: loaded.ok - wd.requestedAt };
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
    result.sessionMs = Date.now() - started;
    return result;
  } finally {
    await wd.quit();
    await home.remove();
  }
}

// The program as a user starts it (no automation): memory once its set-up step has run and its pages
// have settled.
async function memoryOfPlainStart() {
  const home = await makeHome();
  const program = startPlain(home);
  try {
    await until(async () => {
      const logs = `${home.dataFolder}/logs`;
      for (const file of await readdir(logs).catch(() => [])) {
        if ((await readFile(`${logs}/${file}`, "utf8")).includes("started ===")) return true;
      }
      return false;
    }, "the start banner");
    await new Promise((r) => setTimeout(r, SETTLE_MS));
    const processes = [await processInfo(program.child.pid)];
    for (const pid of await descendants(program.child.pid)) processes.push(await processInfo(pid));
    const ours = new Set(processes.map((p) => p.pid));
    const others = [];
    for (const entry of await readdir("/proc")) {
      if (!/^\d+$/.test(entry) || ours.has(Number(entry))) continue;
      const name = (await readFile(`/proc/${entry}/comm`, "utf8").catch(() => "")).trim();
      if (/^(WebKitWebProces|WebKitNetworkPr|nivolet|chromium)/.test(name)) others.push(name);
    }
    return { processes, others };
  } finally {
    program.child.kill();
    await program.exited;
    await home.remove();
  }
}

const loads = [];
let detail;
for (let run = 0; run < STARTS; run += 1) {
  const result = await oneStart(run === STARTS - 1);
  loads.push(result.loadedMs);
  if (result.roundTrips) detail = result;
}
const { processes, others } = await memoryOfPlainStart();
const pss = processes.reduce((sum, p) => sum + p.pssKiB, 0);
const rss = processes.reduce((sum, p) => sum + p.rssKiB, 0);
console.log(`spawn to bar page loaded: median ${median(loads).toFixed(0)} ms over ${STARTS} starts ` +
  `(${loads.map((v) => v.toFixed(0)).join(", ")} ms); goal < 700 ms`);
console.log(`command round trip (app_version, ${ROUND_TRIPS} sequential, timed in blocks of ${BLOCK}): ` +
  `median ${median(detail.roundTrips.blocks).toFixed(3)} ms, p95 ${percentile(detail.roundTrips.blocks, 0.95).toFixed(3)} ms, ` +
  `mean ${detail.roundTrips.mean.toFixed(3)} ms; goal median < 1 ms`);
console.log(`resident memory of the program with its three windows (main, settings, update): ` +
  `${(pss / 1024).toFixed(1)} MB PSS (${(rss / 1024).toFixed(1)} MB RSS); goal < 200 MB PSS`);
for (const p of processes) {
  console.log(`  ${p.name} (${p.pid}): ${(p.pssKiB / 1024).toFixed(1)} MB PSS, ${(p.rssKiB / 1024).toFixed(1)} MB RSS`);
}
// Libraries shared with other processes count only partly in PSS, so others running lower the figure.
if (others.length) console.log(`  note: ${others.length} other web-engine processes were running, sharing libraries`);
