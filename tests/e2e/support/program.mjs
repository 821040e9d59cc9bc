// Starts the real program for end-to-end tests: in a temporary home of its own, under WebKit's WebDriver
// (or directly), on the display the test runs on.
import { execFile, spawn } from "node:child_process";
import { mkdtemp, mkdir, readdir, readFile, rm, writeFile, chmod } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { promisify } from "node:util";
import { freePort, WebDriver } from "./webdriver.mjs";

const run = promisify(execFile);
const POLL_MS = 50;
const WAIT_LIMIT_MS = 15000;

export const binary = process.env.NIVOLET_BINARY;
if (!binary) throw new Error("NIVOLET_BINARY names the program to test");
if (!process.env.DISPLAY) throw new Error("the end-to-end tests need a display (run them through scripts/on-own-display.sh)");

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Polls `probe` until it answers something other than undefined/false, within a limit.
export async function until(probe, what) {
  const deadline = Date.now() + WAIT_LIMIT_MS;
  for (;;) {
    const value = await probe();
    if (value !== undefined && value !== false) return value;
    if (Date.now() > deadline) throw new Error(`gave up waiting: ${what}`);
    await pause(POLL_MS);
  }
}

// A home folder of its own: the data folder, web storage and autostart entries all land in it. URLs the
// program hands to the system's default handler are appended to `opened.txt` by a recording handler.
export async function makeHome() {
  const root = await mkdtemp(path.join(tmpdir(), "nivolet-e2e-"));
  const home = {
    root,
    config: path.join(root, "config"),
    data: path.join(root, "data"),
    cache: path.join(root, "cache"),
    opened: path.join(root, "opened.txt"),
  };
  home.dataFolder = path.join(home.config, "com.morvelworks.nivolet");
  const applications = path.join(home.data, "applications");
  await mkdir(applications, { recursive: true });
  await mkdir(home.config, { recursive: true });
  const recorder = path.join(root, "record-url.sh");
  await writeFile(recorder, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${home.opened}'\n`);
  await chmod(recorder, 0o755);
  await writeFile(path.join(applications, "nivolet-e2e-recorder.desktop"),
    `[Desktop Entry]\nType=Application\nName=Recorder\nExec=${recorder} %u\n` +
    "MimeType=x-scheme-handler/http;x-scheme-handler/https;x-scheme-handler/mailto;x-scheme-handler/tel;\n");
  const schemes = ["http", "https", "mailto", "tel"];
  await writeFile(path.join(home.config, "mimeapps.list"),
    `[Default Applications]\n${schemes.map((s) => `x-scheme-handler/${s}=nivolet-e2e-recorder.desktop`).join("\n")}\n`);
  home.env = {
    ...process.env,
    HOME: root,
    XDG_CONFIG_HOME: home.config,
    XDG_DATA_HOME: home.data,
    XDG_CACHE_HOME: home.cache,
    XDG_DATA_DIRS: "/usr/share",
  };
  // The web processes may still be writing as the program ends; removal retries until they are done.
  home.remove = () => rm(root, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
  return home;
}

// Helpers that act in the page of a window by its label, through the WebDriver session of `wd`.
function drivenSession(wd) {
  const handles = new Map();
  const session = {
    wd,
    async handle(label) {
      if (handles.has(label) && (await wd.handles()).includes(handles.get(label))) return handles.get(label);
      const found = await until(() => wd.handleOf(label).then((h) => h || undefined), `the page of ${label}`);
      handles.set(label, found);
      return found;
    },
    // Runs an async function body in the page of `label`; answers {ok} or {err}.
    async run(label, body, args = []) {
      await wd.switchTo(await session.handle(label));
      return wd.evaluate(body, args);
    },
    invoke(label, command, args) {
      return session.run(label, "return await window.__NIVOLET__.invoke(args[0], args[1]);", [command, args]);
    },
    labels() {
      return session.invoke("main", "plugin:window|get_all_windows", {}).then((r) => r.ok.slice().sort());
    },
    // A new session on the same program, whose pages then have new handles.
    async reattach() {
      handles.clear();
      await wd.newSession();
    },
    quit: () => wd.quit(),
  };
  return session;
}

// The program under WebDriver, with helpers that act in the page of a window by its label.
// The registered list a user's earlier session left in the data folder of `home`.
export async function writeRegistered(home, list) {
  await mkdir(home.dataFolder, { recursive: true });
  await writeFile(path.join(home.dataFolder, "registered.json"), JSON.stringify(list));
}

export async function startDriven(home) {
  return drivenSession(await WebDriver.start({ binary, args: ["--automation"], env: home.env }));
}

// The program started on its own in automation mode, with a WebDriver session attached to it. The engine
// ends a session when the web process of a page ends; `reattach` then attaches a new one to the pages as
// they are loaded again. `quit` ends the session and then the program; `exited` resolves with the program's
// exit code or signal.
export async function startAttached(home) {
  const address = `127.0.0.1:${await freePort()}`;
  const child = spawn(binary, ["--automation"], {
    env: { ...home.env, WEBKIT_INSPECTOR_SERVER: address },
    stdio: ["ignore", "ignore", "ignore"],
  });
  const exited = new Promise((resolve) => child.once("exit", (code, signal) => resolve({ code, signal })));
  let session;
  try {
    session = drivenSession(await WebDriver.attach({ address }));
  } catch (error) {
    child.kill();
    await exited;
    throw error;
  }
  session.pid = child.pid;
  session.exited = exited;
  session.quit = async () => {
    try {
      await session.wd.quit();
    } finally {
      child.kill();
      await exited;
    }
  };
  return session;
}

// The program on its own, as a user starts it; resolves `exited` with its exit code.
export function startPlain(home) {
  const child = spawn(binary, [], { env: home.env, stdio: ["ignore", "ignore", "pipe"] });
  let errors = "";
  child.stderr.on("data", (chunk) => { errors += chunk; });
  const exited = new Promise((resolve) => child.once("exit", (code, signal) => resolve({ code, signal, errors })));
  return { child, exited };
}

// The processes of the program started with `home` (the program of an earlier or another test has a home of
// its own), and the web processes each of them started.
export async function programProcesses(home) {
  const processes = [];
  for (const name of await readdir("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    const [stat, environ] = await Promise.all([
      readFile(`/proc/${name}/stat`, "utf8").catch(() => ""),
      readFile(`/proc/${name}/environ`, "utf8").catch(() => ""),
    ]);
    const nameEnd = stat.lastIndexOf(")");
    if (nameEnd < 0 || !environ.split("\0").includes(`HOME=${home.root}`)) continue;
    const command = stat.slice(stat.indexOf("(") + 1, nameEnd);
    const parent = Number(stat.slice(nameEnd + 2).split(" ")[1]);
    processes.push({ pid: Number(name), parent, command });
  }
  const programs = processes.filter((p) => p.command === path.basename(binary).slice(0, 15));
  return programs.map((program) => ({
    pid: program.pid,
    webProcesses: processes.filter((p) => p.parent === program.pid && p.command === "WebKitWebProces").map((p) => p.pid),
  }));
}

export async function xdotool(...args) {
  const { stdout } = await run("xdotool", args);
  return stdout.trim();
}

export async function xprop(windowId, property) {
  const { stdout } = await run("xprop", ["-id", windowId, property]);
  return stdout.trim();
}

// The shown X windows of a WM_CLASS instance, of the given processes only when `pids` is given: a program
// of an earlier test may still be ending on the same display.
export async function findShownOf(classname, pids) {
  let ids = [];
  try {
    ids = (await xdotool("search", "--onlyvisible", "--classname", `^${classname}$`)).split("\n").filter(Boolean);
  } catch {
    return [];
  }
  if (!pids) return ids;
  const owned = [];
  for (const id of ids) {
    const pid = (await xprop(id, "_NET_WM_PID").catch(() => "")).match(/= (\d+)/);
    if (pid && pids.includes(Number(pid[1]))) owned.push(id);
  }
  return owned;
}

// The shown X windows of the program whose title is exactly `title` (WM_CLASS instance "nivolet").
export async function findShownWindows(title, pids) {
  const named = [];
  for (const id of await findShownOf("nivolet", pids)) {
    if ((await xdotool("getwindowname", id).catch(() => "")) === title) named.push(id);
  }
  return named;
}

// The program's shown popup menus.
export async function findShownMenus() {
  let ids = [];
  try {
    ids = (await xdotool("search", "--onlyvisible", "--classname", "^nivolet$")).split("\n").filter(Boolean);
  } catch {
    return [];
  }
  const menus = [];
  for (const id of ids) {
    const type = await xprop(id, "_NET_WM_WINDOW_TYPE").catch(() => "");
    if (type.includes("_NET_WM_WINDOW_TYPE_POPUP_MENU")) menus.push(id);
  }
  return menus;
}

// A system tray host on the test's display, so the XEmbed tray icon has somewhere to live.
const TRAYER_ARGS = ["--edge", "bottom", "--align", "left", "--widthtype", "pixel", "--width", "200",
  "--heighttype", "pixel", "--height", "32", "--expand", "false", "--SetDockType", "false"];

// A system tray host (trayer) whose panel shows, so that it holds the tray before the program starts. A
// host started just as another ends can fail to reach the display and quit at once; it is started again.
export async function startTrayHost() {
  return until(async () => {
    const tray = spawn("trayer", TRAYER_ARGS, { stdio: "ignore" });
    let running = true;
    const exited = new Promise((resolve) => tray.once("exit", () => { running = false; resolve(); }));
    const stop = async () => { tray.kill(); await exited; };
    const shown = await until(async () => {
      if (!running) return null;
      const panels = await xdotool("search", "--onlyvisible", "--classname", "^panel$").catch(() => "");
      return panels !== "" || undefined;
    }, "the tray host's panel");
    if (shown) return { stop };
    return undefined;
  }, "a tray host");
}
