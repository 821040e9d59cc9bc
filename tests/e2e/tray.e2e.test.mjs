// The tray icon in a real system tray host (trayer), clicked the way a user clicks it.
import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import { after, before, describe, test } from "node:test";
import { findShownMenus, findShownOf, findShownWindows, makeHome, startDriven, startPlain, startTrayHost, until, xdotool } from "./support/program.mjs";

// The tray icon in the tray, of the given program only when its pid is given.
async function trayIcon(pid) {
  return until(async () => (await findShownOf("nivolet-tray", pid && [pid]))[0], "the tray icon in the tray");
}

async function click(icon, button) {
  await xdotool("mousemove", "--window", icon, "4", "4", "click", String(button));
}

// Opens the icon's menu and activates the item at `position` (1 = first). A click that reaches the icon
// before it has settled in the tray is lost, so the click is repeated until the menu shows.
async function choose(icon, position) {
  await until(async () => {
    await click(icon, 3);
    for (let check = 0; check < 10; check += 1) {
      if ((await findShownMenus()).length > 0) return true;
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
    await xdotool("key", "Escape");
    return false;
  }, "the menu");
  const keys = Array.from({ length: position }, () => "Down");
  await xdotool("key", "--delay", "40", ...keys, "Return");
}

describe("the tray icon", () => {
  let home;
  let tray;
  let app;

  before(async () => {
    tray = await startTrayHost();
    home = await makeHome();
    app = await startDriven(home);
  });
  after(async () => {
    await app?.quit();
    await tray?.stop();
    await home?.remove();
  });

  test("releasing the left button brings the bars forward, and only them", async () => {
    const icon = await trayIcon();
    await app.invoke("main", "plugin:webview|create_webview_window",
      { options: { label: "bar-tray1", url: "index.html", width: 300, height: 36, visible: false } });
    assert.deepEqual(await app.invoke("main", "plugin:window|hide", { label: "main" }), { ok: null });
    await click(icon, 1);
    for (const label of ["main", "bar-tray1"]) {
      await until(async () => (await app.invoke("settings", "plugin:window|is_visible", { label })).ok === true,
        `${label} shown again`);
    }
    assert.deepEqual(await app.invoke("settings", "plugin:window|is_visible", { label: "settings" }), { ok: false });
  });

  test("the menu's first item shows the settings window", async () => {
    const icon = await trayIcon();
    assert.deepEqual(await app.invoke("main", "plugin:window|is_visible", { label: "settings" }), { ok: false });
    await choose(icon, 1);
    await until(async () => (await app.invoke("main", "plugin:window|is_visible", { label: "settings" })).ok === true,
      "settings shown");
  });

  test("the menu's second item tells the pages to open a new bar", async () => {
    const icon = await trayIcon();
    await app.run("main", `
      window.e2eTray = [];
      await window.__NIVOLET__.listen("tray-new-bar", (payload) => window.e2eTray.push(payload));`);
    await choose(icon, 2);
    const got = await until(async () => {
      const r = await app.run("main", "return window.e2eTray;");
      return r.ok.length ? r.ok : undefined;
    }, "tray-new-bar in main");
    assert.deepEqual(got, [null]);
  });
});

describe("a second copy", () => {
  test("runs beside the first with its own tray icon and its own bar", async () => {
    const tray = await startTrayHost();
    const home = await makeHome();
    const copies = [];
    try {
      copies.push(startPlain(home));
      await trayIcon(copies[0].child.pid);
      copies.push(startPlain(home));
      // Each copy's own, not what the program of the test before may still show while it ends.
      for (const { child } of copies) {
        await trayIcon(child.pid);
        await until(async () => (await findShownWindows("Nivolet", [child.pid])).length === 1, `the bar of copy ${child.pid}`);
      }
    } finally {
      for (const copy of copies) copy.child.kill("SIGTERM");
      const ended = await Promise.all(copies.map((copy) => copy.exited));
      await tray.stop();
      await home.remove();
      for (const end of ended) assert.deepEqual([end.code, end.signal], [0, null], end.errors);
    }
  });
});

describe("quitting from the tray", () => {
  test("ends the program with exit code 0 after saving the window state", async () => {
    const tray = await startTrayHost();
    const home = await makeHome();
    const program = startPlain(home);
    try {
      const icon = await trayIcon(program.child.pid);
      await choose(icon, 3);
      const ended = await program.exited;
      assert.deepEqual([ended.code, ended.signal], [0, null], ended.errors);
      const state = JSON.parse(await readFile(`${home.dataFolder}/.window-state.json`, "utf8"));
      for (const label of ["main", "settings", "update"]) assert.ok(state[label], `${label} saved`);
      assert.equal(state.main.width, 900);
      assert.equal(state.main.height, 36);
    } finally {
      // A failed quit must fail the test, not leave it waiting for a program that never ends.
      if (program.child.exitCode === null && program.child.signalCode === null) program.child.kill("SIGKILL");
      await tray.stop();
      await home.remove();
    }
  });
});
