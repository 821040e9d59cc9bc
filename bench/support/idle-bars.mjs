// The idle desktop both the processor-time and the memory benchmarks watch: the program with three bars
// showing every window, on a window manager with 20 windows of another program; and beside it the
// reference shell's three views polling a fixed list of 20 windows as often as a bar polls.
import { spawn } from "node:child_process";
import { makeHome, startPlain, until } from "../../tests/e2e/support/program.mjs";
import { WebDriver } from "../../tests/e2e/support/webdriver.mjs";
import { startWindowManager } from "../../tests/e2e/support/window-manager.mjs";
import { mainHandle } from "./bar-handle.mjs";
import { clientCount, ended, logText } from "./processes.mjs";

export const LISTED_WINDOWS = 20;
// the bar page's poll, which the reference's views repeat
export const POLL_MS = 1200;
const FURTHER_BARS = ["bar-bench1", "bar-bench2"];

// Runs `measure(child)` on the program once its three bars have started; everything is stopped after.
export async function withIdleBars(binary, measure) {
  const home = await makeHome();
  const manager = await startWindowManager(home.env);
  const windows = [];
  try {
    for (let i = 0; i < LISTED_WINDOWS; i += 1) {
      windows.push(spawn("xlogo", ["-geometry", "120x80"], { env: home.env, stdio: "ignore" }));
    }
    await until(async () => (await clientCount(home.env)) >= LISTED_WINDOWS, "the listed windows");

    const seeding = await WebDriver.start({ binary, args: ["--automation"], env: home.env });
    try {
      await seeding.switchTo(await mainHandle(seeding));
      await seeding.evaluate(`
        localStorage.setItem("qv.mode", "all");
        localStorage.setItem("qv.bars", JSON.stringify(${JSON.stringify(FURTHER_BARS)}));`);
    } finally {
      await seeding.quit();
    }

    const program = startPlain(home);
    try {
      const labels = ["main", ...FURTHER_BARS];
      await until(async () => {
        const text = await logText(home);
        return labels.every((label) => text.includes(`[${label}] bar ready`));
      }, "three bars started");
      return await measure(program.child);
    } finally {
      await ended(program.child);
    }
  } finally {
    for (const window of windows) window.kill();
    await manager.stop();
    await home.remove();
  }
}

// Runs `measure(child)` on the reference shell once its three polling views have loaded; `env` adds to
// its environment (another display).
export async function withPollingReference(reference, measure, env = {}) {
  const home = await makeHome();
  const child = spawn(reference, ["--views", "3", "--poll"], {
    env: { ...home.env, ...env },
    stdio: ["ignore", "pipe", "ignore"],
  });
  let output = "";
  child.stdout.on("data", (chunk) => { output += chunk; });
  try {
    await until(async () => output.includes("loaded 3"), "the reference's three views");
    return await measure(child);
  } finally {
    await ended(child);
    await home.remove();
  }
}
