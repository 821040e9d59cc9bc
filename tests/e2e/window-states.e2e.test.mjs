// The real program with real windows whose state the window manager changes (openbox on the test's display):
// a maximised window that "minimise others" put away comes back below the bar when its tab is clicked, and
// an attached window that is minimised counts as moved away.
import assert from "node:assert/strict";
import { mkdir, readFile, writeFile } from "node:fs/promises";
import path from "node:path";
import { isDeepStrictEqual } from "node:util";
import { after, before, test } from "node:test";
import { findShownWindows, makeHome, startDriven, until } from "./support/program.mjs";
import { startWindowManager } from "./support/window-manager.mjs";
import { xClients } from "./support/x-clients.mjs";

const OFFSET = 34;  // the bar's height less the two pixels the window overlaps, at 96 DPI
const MAXIMISED_NAME = "maxlogo";  // the X resource name openbox maximises at its start

let home;
let manager;
let app;
let maximised;
let clients;  // the X programs the test starts, and the X server's view of them

// openbox's own configuration with one rule more: windows of that resource name start maximised.
async function configureWindowManager() {
  const rules = `<application name="${MAXIMISED_NAME}"><maximized>yes</maximized></application>\n</applications>`;
  const stock = await readFile("/etc/xdg/openbox/rc.xml", "utf8");
  const folder = path.join(home.config, "openbox");
  await mkdir(folder, { recursive: true });
  await writeFile(path.join(folder, "rc.xml"), stock.replace("</applications>", rules));
}

before(async () => {
  home = await makeHome();
  clients = xClients(home.env);
  await configureWindowManager();
  manager = await startWindowManager(home.env);
  maximised = await clients.start(["xlogo", "-name", MAXIMISED_NAME]);
  await until(() => states(maximised).includes("_NET_WM_STATE_MAXIMIZED_VERT"), "the window maximised");
  app = await startDriven(home);
});
after(async () => {
  await app?.quit();
  clients?.stopAll();
  await manager?.stop();
  await home?.remove();
});

const states = (window) => clients.tool("xprop", ["-id", String(window), "_NET_WM_STATE"]);
const iconic = (window) => /window state: Iconic/.test(clients.tool("xprop", ["-id", String(window), "WM_STATE"]));

// The bottom of the bar's monitor's work area, as the window manager has it (one monitor here).
function workAreaBottom() {
  const [top, height] = clients.tool("xprop", ["-root", "_NET_WORKAREA"]).match(/= \d+, (\d+), \d+, (\d+)/).slice(1).map(Number);
  return top + height;
}

const tabOf = (hwnd) => `.tab[data-hwnd="${hwnd}"]`;
const tabClass = (hwnd) => app.wd.execute(`const tab = document.querySelector('${tabOf(hwnd)}'); return tab ? tab.className : null;`);

test("a maximised window put away by 'minimise others' comes back below the bar when its tab is clicked", async () => {
  await app.wd.switchTo(await app.handle("main"));
  // Every window is a tab in the "all" mode.
  await app.wd.click("#mode");
  await until(async () => (await tabClass(maximised)) !== null, "the maximised window's tab");

  await app.wd.click("#minothers");
  await until(() => iconic(maximised), "the window minimised");

  await app.wd.click(tabOf(maximised));
  await until(async () => (await tabClass(maximised)) === "tab active", "the tab attached");
  const [bar] = await findShownWindows("Nivolet");
  const barRect = clients.outerRect(Number(bar));
  const expected = {
    x: barRect.x,
    y: barRect.y + OFFSET,
    w: barRect.w,
    h: workAreaBottom() - (barRect.y + OFFSET),
  };
  // The window manager applies the last move of the slide after the answer has come back.
  await until(() => isDeepStrictEqual(clients.outerRect(maximised), expected), "the window below the bar").catch(() => {});
  assert.deepEqual(clients.outerRect(maximised), expected);
  assert.equal(iconic(maximised), false);
  assert.doesNotMatch(states(maximised), /MAXIMIZED/);
});

test("an attached window that is minimised counts as moved away, and its tab turns detached", async () => {
  await app.wd.switchTo(await app.handle("main"));
  assert.equal(await tabClass(maximised), "tab active");
  clients.tool("xdotool", ["windowminimize", String(maximised)]);
  await until(async () => (await tabClass(maximised)) === "tab active detached", "the tab detached");
  assert.equal(iconic(maximised), true);
});
