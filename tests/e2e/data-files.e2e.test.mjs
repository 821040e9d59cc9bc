// The real program with data files that are not what it wrote: pipes and a device in place of its own
// files never hold it up, and a registered list the pages cannot read is kept aside, not lost, when the
// user registers a program over it with the pointer.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { lstat, mkdir, readdir, readFile, readlink, symlink, writeFile } from "node:fs/promises";
import path from "node:path";
import { after, before, test } from "node:test";

import { findShownWindows, makeHome, startAttached, startDriven, until, xdotool } from "./support/program.mjs";
import { startWindowManager } from "./support/window-manager.mjs";
import { xClients } from "./support/x-clients.mjs";

// The program's own files in its data folder, each read or written at start.
const OWN_FILES = ["registered.json", ".window-state.json", "telemetry_consent", "client_id", "install_sent",
  "last_version", "ad_requested"];
const KEPT = "registered.unreadable-1.json";
// Four programs with their options, as the settings page writes them.
const USER_LIST = JSON.stringify([
  { id: "u4k2m9qz", name: "Terminal emulator of the build and test machines", match: "gnome-terminal-server",
    enabled: true, closeAction: "minimize", sizeMode: "keep", align: "right" },
  { id: "u7bq31xe", name: "Text editor for the notes and minutes of every meeting", match: "org.gnome.TextEditor",
    enabled: false, closeAction: "close", sizeMode: "fill", align: "left" },
  { id: "u0p5s8wd", name: "File manager of the shared project and release folders", match: "org.gnome.Nautilus",
    enabled: true, closeAction: "close", sizeMode: "keep", align: "center" },
  { id: "u9c6h2ja", name: "Web browser with the team's dashboards and tickets open", match: "firefox-esr",
    enabled: true, closeAction: "minimize", sizeMode: "keep", align: "left" },
]);
const CUT_AT = 700;  // where a disk fault cut the file short
const NOT_UTF8 = Buffer.concat([Buffer.from('[{"id":"u1","name":"'), Buffer.from([0xc3, 0x28]), Buffer.from('"}]')]);

let desktop;
let manager;
let clients;

before(async () => {
  desktop = await makeHome();
  clients = xClients(desktop.env);
  manager = await startWindowManager(desktop.env);
  await clients.start(["xlogo"]);
});
after(async () => {
  clients?.stopAll();
  await manager?.stop();
  await desktop?.remove();
});

async function homeWith(files) {
  const home = await makeHome();
  home.env.GDK_SCALE = "1";
  await mkdir(home.dataFolder, { recursive: true });
  for (const [name, make] of Object.entries(files)) await make(path.join(home.dataFolder, name));
  return home;
}

const pipe = (file) => execFileSync("mkfifo", [file]);
const zeroLink = (file) => symlink("/dev/zero", file);
const holding = (bytes) => (file) => writeFile(file, bytes);

const logText = async (home) => {
  const logs = path.join(home.dataFolder, "logs");
  const names = await readdir(logs).catch(() => []);
  return (await Promise.all(names.map((name) => readFile(path.join(logs, name), "utf8")))).join("");
};
const keptLine = (home) => `[WARN] registered.json could not be read as a list; it is kept as ${path.join(home.dataFolder, KEPT)}`;

// The program answers its pages and ends on SIGTERM with its usual code, its own files in place again.
async function answersAndEndsOnSigterm(home) {
  const app = await startAttached(home);
  try {
    assert.deepEqual(await app.invoke("main", "app_version", {}), { ok: "0.1.79" });
    const written = await until(async () => {
      const answer = await app.invoke("main", "get_registered", {});
      return answer.ok !== "" && answer.ok;
    }, "the bar's list written over what stood in the file's place");
    assert.ok(Array.isArray(JSON.parse(written)), written);
    await app.wd.quit();
  } finally {
    process.kill(app.pid, "SIGTERM");
  }
  assert.deepEqual(await app.exited, { code: 0, signal: null });
  assert.ok((await lstat(path.join(home.dataFolder, ".window-state.json"))).isFile(), "the window state saved at the end");
}

test("every data file a pipe: the program starts, answers, keeps the pipe that stood for the list and ends on SIGTERM", async () => {
  const home = await homeWith(Object.fromEntries(OWN_FILES.map((name) => [name, pipe])));
  try {
    await answersAndEndsOnSigterm(home);
    assert.ok((await lstat(path.join(home.dataFolder, KEPT))).isFIFO(), "the pipe kept under a name of its own");
    assert.ok((await logText(home)).includes(keptLine(home)));
  } finally {
    await home.remove();
  }
});

test("registered.json a link to /dev/zero: the program starts, answers and ends on SIGTERM", async () => {
  const home = await homeWith({ "registered.json": zeroLink });
  try {
    await answersAndEndsOnSigterm(home);
    assert.equal(await readlink(path.join(home.dataFolder, KEPT)), "/dev/zero");
  } finally {
    await home.remove();
  }
});

// A click with the pointer at the middle of the element `selector` finds in the page of `label`, whose
// window has the title `title`.
async function clickOn(app, label, title, selector) {
  await app.wd.switchTo(await app.handle(label));
  const at = await until(() => app.wd.execute(`const found = ${selector};
    if (!found) return undefined;
    const box = found.getBoundingClientRect();
    return [Math.round(box.left + box.width / 2), Math.round(box.top + box.height / 2)];`), `${selector} in ${label}`);
  const [window] = await until(async () => {
    const shown = await findShownWindows(title);
    return shown.length === 1 && shown;
  }, `the window ${title} on screen`);
  await xdotool("mousemove", "--window", window, String(at[0]), String(at[1]), "click", "1");
}

const XLOGO_CHIP = `[...document.querySelectorAll("#picker .chip:not(.registered)")]
  .find((chip) => chip.querySelector(".nm").textContent === "xlogo")`;

// Opens the settings from the bar's gear and registers the running xlogo from its chip, both with the
// pointer; answers the registered list the file then holds.
async function registerXlogo(app, home) {
  await clickOn(app, "main", "Nivolet", `document.getElementById("gear")`);
  await clickOn(app, "settings", "Nivolet 설정", XLOGO_CHIP);
  const file = path.join(home.dataFolder, "registered.json");
  return until(async () => {
    const list = JSON.parse(await readFile(file, "utf8"));
    return list.some((row) => row.match === "xlogo") && list;
  }, "xlogo registered in the file");
}

for (const { name, bytes, kept } of [
  { name: "cut short", bytes: Buffer.from(USER_LIST.slice(0, CUT_AT)), kept: true },
  { name: "not UTF-8", bytes: NOT_UTF8, kept: true },
  { name: "valid", bytes: Buffer.from(USER_LIST), kept: false },
]) {
  test(`a registered list ${name}: registering a program with the pointer ${kept ? "keeps the old file aside" : "replaces it with no copy"}`, async () => {
    const home = await homeWith({ "registered.json": holding(bytes) });
    let app;
    try {
      app = await startDriven(home);
      const list = await registerXlogo(app, home);
      const names = await readdir(home.dataFolder);
      if (kept) {
        assert.deepEqual(await readFile(path.join(home.dataFolder, KEPT)), bytes);
        await until(async () => (await logText(home)).includes(keptLine(home)), "the WARN line saying where");
      } else {
        assert.deepEqual(list.slice(0, -1), JSON.parse(USER_LIST));
        assert.ok(!names.some((entry) => entry.startsWith("registered.unreadable")), names.join(", "));
        assert.ok(!(await logText(home)).includes("[WARN]"));
      }
    } finally {
      await app?.quit();
      await home.remove();
    }
  });
}
