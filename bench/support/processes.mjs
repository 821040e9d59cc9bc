// What the benchmarks read of a started program and its helper processes: the family of processes under
// it, their memory and processor time from /proc, and the program's log and desktop.
import { execFile } from "node:child_process";
import { readFile, readdir } from "node:fs/promises";

async function statFields(pid) {
  const stat = await readFile(`/proc/${pid}/stat`, "utf8").catch(() => "");
  return stat ? stat.slice(stat.lastIndexOf(")") + 2).split(" ") : null;
}

async function childrenOf(pid) {
  const found = [];
  for (const entry of await readdir("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    const fields = await statFields(entry);
    if (fields && Number(fields[1]) === pid) found.push(Number(entry));
  }
  return found;
}

// The process and every process below it.
export async function family(pid) {
  const all = [pid];
  for (const child of await childrenOf(pid)) all.push(...(await family(child)));
  return all;
}

// The process's name and memory in KiB: PSS, RSS and its private dirty memory: the pages it has written
// and no other process maps. (Pages of libraries count as private while no other process maps them, so
// its clean private memory rises and falls as other programs start and end.)
export async function processInfo(pid) {
  const name = (await readFile(`/proc/${pid}/comm`, "utf8")).trim();
  const rollup = await readFile(`/proc/${pid}/smaps_rollup`, "utf8");
  const field = (key) => Number(new RegExp(`^${key}:\\s+(\\d+) kB`, "m").exec(rollup)[1]);
  return {
    pid,
    name,
    pssKiB: field("Pss"),
    rssKiB: field("Rss"),
    privateDirtyKiB: field("Private_Dirty"),
  };
}

// A process's private dirty memory in KiB by what holds it: the program break ("[heap]"), other anonymous
// mappings, memory shared with other processes through memory files (which counts as private while only
// this process maps it), and mappings of files.
export async function privateByKind(pid) {
  const smaps = await readFile(`/proc/${pid}/smaps`, "utf8");
  const kinds = { heap: 0, anonymous: 0, shared: 0, files: 0 };
  let kind = "anonymous";
  for (const line of smaps.split("\n")) {
    const mapping = /^[0-9a-f]+-[0-9a-f]+ \S+ \S+ \S+ \S+\s*(.*)$/.exec(line);
    if (mapping) {
      const name = mapping[1];
      if (name === "[heap]") kind = "heap";
      else if (name.startsWith("/memfd:") || name.startsWith("/dev/shm/") || name.startsWith("/SYSV")) kind = "shared";
      else kind = name.startsWith("/") ? "files" : "anonymous";
      continue;
    }
    const field = /^Private_Dirty:\s+(\d+) kB/.exec(line);
    if (field) kinds[kind] += Number(field[1]);
  }
  return kinds;
}

// Processor time (user + system, in clock ticks) of each process of the family.
export async function cpuTicks(pids) {
  const ticks = new Map();
  for (const pid of pids) {
    const fields = await statFields(pid);
    if (fields) ticks.set(pid, Number(fields[11]) + Number(fields[12]));
  }
  return ticks;
}

export async function ended(child) {
  if (child.exitCode !== null || child.signalCode !== null) return;
  const exited = new Promise((resolve) => child.once("exit", resolve));
  child.kill();
  await exited;
}

export async function clientCount(env) {
  return new Promise((resolve) => {
    execFile("xprop", ["-root", "_NET_CLIENT_LIST"], { env }, (error, stdout) =>
      resolve(error ? 0 : (stdout.match(/0x[0-9a-f]+/g) ?? []).length));
  });
}

export async function logText(home) {
  const logs = `${home.dataFolder}/logs`;
  const texts = [];
  for (const file of await readdir(logs).catch(() => [])) texts.push(await readFile(`${logs}/${file}`, "utf8"));
  return texts.join("");
}

export const loadAverage = async () => (await readFile("/proc/loadavg", "utf8")).split(" ").slice(0, 3).join(" ");
