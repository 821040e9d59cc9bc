// The real program on a real X desktop (openbox on the test's display): a program registered in the
// settings window becomes a tab of the bar, and a click on a tab attaches that window below the bar.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { findShownWindows, makeHome, startDriven, until } from "./support/program.mjs";
import { startWindowManager } from "./support/window-manager.mjs";
import { xClients } from "./support/x-clients.mjs";

const SCREEN_HEIGHT = 1024;  // the display's, with no reservation on it
const OFFSET = 34;           // the bar's height less the two pixels the window overlaps, at 96 DPI

let home;
let manager;
let app;
let logo;
let clients;  // the X programs the test starts, and the X server's view of them

before(async () => {
  home = await makeHome();
  clients = xClients(home.env);
  manager = await startWindowManager(home.env);
  logo = await clients.start(["xlogo"]);
  app = await startDriven(home);
});
after(async () => {
  await app?.quit();
  clients?.stopAll();
  await manager?.stop();
  await home?.remove();
});


const click = (selector) => app.wd.click(selector);
const type = (selector, text) => app.wd.type(selector, text);

const hasTab = (hwnd) => app.wd.execute(`return document.querySelector('.tab[data-hwnd="${hwnd}"]') !== null;`);

test("replies reach the page with their members in the order the back end wrote them", async () => {
  const keys = await app.run("main", `
    const [hwnd] = args;
    const api = window.__NIVOLET__;
    const entry = (await api.invoke("list_windows")).find((window) => window.hwnd === hwnd);
    return {
      load: Object.keys(await api.invoke("system_load")),
      rect: Object.keys(await api.invoke("get_window_rect", { hwnd })),
      entry: entry ? Object.keys(entry) : null,
    };`, [logo]);
  assert.deepEqual(keys.ok, {
    load: ["cpu", "mem", "uptime"],
    rect: ["x", "y", "w", "h"],
    entry: ["hwnd", "title", "pid", "process", "path"],
  });
});

test("a program registered in the settings window becomes a tab at the bar's next poll", async () => {
  await app.wd.switchTo(await app.handle("main"));
  // Nobody has registered xlogo: the bar's poll finds no registered program's window.
  await until(() => app.wd.execute(`return document.body.innerText.includes("등록된 프로그램의 실행 창이 없습니다");`),
    "the bar's empty hint");
  assert.equal(await hasTab(logo), false);

  await click("#gear");
  await app.wd.switchTo(await app.handle("settings"));
  await click("details.manual summary");
  await type("#newName", "X Logo");
  await type("#newMatch", "xlogo");
  await click("#add");

  await app.wd.switchTo(await app.handle("main"));
  await until(() => hasTab(logo), "the tab of xlogo");
  const label = await app.wd.execute(`return document.querySelector('.tab[data-hwnd="${logo}"] .lbl').textContent;`);
  assert.ok(label.startsWith("X Logo"), label);
});

test("a tab click attaches a real window below the bar", async () => {
  await app.wd.switchTo(await app.handle("main"));
  const tab = `.tab[data-hwnd="${logo}"]`;
  await until(() => hasTab(logo), "the tab of xlogo");
  await click(tab);
  await until(() => app.wd.execute(`return document.querySelector('${tab}').className === "tab active";`),
    "the tab attached");

  const [bar] = await findShownWindows("Nivolet");
  const barRect = clients.outerRect(Number(bar));
  assert.deepEqual(clients.outerRect(logo), {
    x: barRect.x,
    y: barRect.y + OFFSET,
    w: barRect.w,
    h: SCREEN_HEIGHT - (barRect.y + OFFSET),
  });
});
