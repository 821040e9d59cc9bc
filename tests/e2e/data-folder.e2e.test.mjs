// The real program on a data folder it cannot write: read-only from the start, turning read-only while it
// runs, and on a full disk. The pages' web storage lives there and keeps nothing on such a disk; the bar
// goes on with the list it read from the file and the mode it was last set to, so the user's tabs show and
// stay and the mode button, clicked with the pointer, works.
import assert from "node:assert/strict";
import { mkdir, readFile } from "node:fs/promises";
import path from "node:path";
import { after, before, test } from "node:test";
import { setTimeout as pause } from "node:timers/promises";

import { canMount, diskThatTurnsReadOnly, fullDisk } from "./support/folders.mjs";
import { findShownWindows, makeHome, startDriven, until, xdotool } from "./support/program.mjs";
import { startWindowManager } from "./support/window-manager.mjs";
import { xClients } from "./support/x-clients.mjs";

const skip = (await canMount()) ? false : "mounting a file system of its own needs root with the right to mount";
const USER_LIST = JSON.stringify([{ id: "u1", name: "UserList", match: "xlogo", enabled: true }]);
const FULL_DISK_BYTES = 256 * 1024;
// "main" may wait up to 30 s for a calm processor right after a boot before its first poll.
const FIRST_POLL_LIMIT_MS = 45000;
const CHECK_EVERY_MS = 100;

let desktop;
let manager;
let clients;
let logo;
let eyes;

before(async () => {
  if (skip) return;
  desktop = await makeHome();
  clients = xClients(desktop.env);
  manager = await startWindowManager(desktop.env);
  logo = await clients.start(["xlogo"]);
  eyes = await clients.start(["xeyes"]);
});
after(async () => {
  clients?.stopAll();
  await manager?.stop();
  await desktop?.remove();
});

// The program on a data folder that `prepare` makes of the folder, holding the user's list.
async function onDataFolder(prepare, body) {
  const home = await makeHome();
  home.env.GDK_SCALE = "1";
  await mkdir(home.dataFolder, { recursive: true });
  const disk = await prepare(home.dataFolder, { "registered.json": USER_LIST });
  let app;
  try {
    app = await startDriven(home);
    await app.wd.switchTo(await app.handle("main"));
    await body(app, disk, home);
  } finally {
    await app?.quit();
    await disk.unmount();
    await home.remove();
  }
}

const tabsShown = (app) =>
  app.wd.execute(`return [...document.querySelectorAll(".tab")]
    .map((tab) => [Number(tab.dataset.hwnd), tab.querySelector(".lbl").textContent])
    .sort((a, b) => a[0] - b[0]);`);

async function untilTabs(app, expected, what, limit = 0) {
  const wanted = JSON.stringify([...expected].sort((a, b) => a[0] - b[0]));
  const deadline = Date.now() + limit;
  for (;;) {
    try {
      return await until(async () => JSON.stringify(await tabsShown(app)) === wanted, what);
    } catch (error) {
      if (Date.now() > deadline) throw new Error(`${error.message}; the bar shows ${JSON.stringify(await tabsShown(app))}`);
      await pause(CHECK_EVERY_MS);
    }
  }
}

// A click on the mode button with the pointer, where the button is on screen.
async function clickModeButton(app) {
  const bars = await findShownWindows("Nivolet");
  assert.equal(bars.length, 1, `one bar on screen: ${bars}`);
  const at = await app.wd.execute(`const box = document.getElementById("mode").getBoundingClientRect();
    return [Math.round(box.left + box.width / 2), Math.round(box.top + box.height / 2)];`);
  await xdotool("mousemove", "--window", bars[0], String(at[0]), String(at[1]), "click", "1");
}

const modeButton = (app) => app.wd.execute(`return document.getElementById("mode").textContent;`);

// The user's tab shows; after two clicks on the mode button (all windows, then the registered ones again)
// the bar shows the windows each mode promises, its list still the file's.
async function tabsStayAndModeWorks(app) {
  const userTab = [[logo, "UserList · xlogo"]];
  await untilTabs(app, userTab, "the tab the file's list names");
  await clickModeButton(app);
  await untilTabs(app, [[logo, "xlogo · xlogo"], [eyes, "xeyes · xeyes"]], "every window's tab in the all mode");
  assert.equal(await modeButton(app), "≡");
  await clickModeButton(app);
  await untilTabs(app, userTab, "the user's tab again in the registered mode");
  assert.equal(await modeButton(app), "★");
  assert.deepEqual(await app.invoke("main", "get_registered", {}), { ok: USER_LIST });
}

// What the engine's storage itself holds: on these disks, nothing soon after it was given.
const storageKeepsNothing = (app) =>
  until(() => app.wd.execute(`return localStorage.getItem("qv.registered") === null
    && localStorage.getItem("qv.mode") === null;`), "web storage holding nothing");

test("a data folder read-only from the start: the user's tabs show and stay, the mode button works", { skip }, async () => {
  const readOnlyFromStart = async (folder, files) => {
    const disk = await diskThatTurnsReadOnly(folder, files);
    await disk.readOnly();
    return disk;
  };
  await onDataFolder(readOnlyFromStart, async (app) => {
    await untilTabs(app, [[logo, "UserList · xlogo"]], "the user's tab after start", FIRST_POLL_LIMIT_MS);
    await storageKeepsNothing(app);
    await tabsStayAndModeWorks(app);
    await storageKeepsNothing(app);
  });
});

test("a data folder on a full disk: the user's tabs show and stay, the mode button works", { skip }, async () => {
  await onDataFolder((folder, files) => fullDisk(folder, FULL_DISK_BYTES, files), async (app, disk, home) => {
    await untilTabs(app, [[logo, "UserList · xlogo"]], "the user's tab after start", FIRST_POLL_LIMIT_MS);
    await storageKeepsNothing(app);
    await tabsStayAndModeWorks(app);
    await storageKeepsNothing(app);
    assert.equal(await readFile(path.join(home.dataFolder, "registered.json"), "utf8"), USER_LIST);
  });
});

test("a data folder that turns read-only while the program runs: the tabs stay, the mode button works", { skip }, async () => {
  await onDataFolder(diskThatTurnsReadOnly, async (app, disk, home) => {
    await untilTabs(app, [[logo, "UserList · xlogo"]], "the user's tab after start", FIRST_POLL_LIMIT_MS);
    await disk.readOnly();
    await tabsStayAndModeWorks(app);
    assert.equal(await readFile(path.join(home.dataFolder, "registered.json"), "utf8"), USER_LIST);
  });
});
