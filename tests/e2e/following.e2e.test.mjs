// Following on a real X desktop (openbox on the test's display), driven as a user drives it: real clicks and
// drags of the pointer. An attached window follows the bar wherever it goes and stays attached; a minimised
// window comes back below the bar without leaving the monitor; the maximise button toggles; two quick clicks
// leave selected the window that ends on top; a wheel notch scrolls the tabs as it does on Windows.
import assert from "node:assert/strict";
import { isDeepStrictEqual } from "node:util";
import { after, before, test } from "node:test";
import { findShownWindows, makeHome, startDriven, until, writeRegistered, xdotool } from "./support/program.mjs";
import { startWindowManager } from "./support/window-manager.mjs";
import { xClients } from "./support/x-clients.mjs";

const OFFSET = 34;  // the bar's height less the two pixels the window overlaps, at 96 DPI
const BAR_HEIGHT = 36;
const SCREEN = { w: 1280, h: 1024 };
const NOTCH_PX = 100;  // what a wheel notch scrolls on Windows
// A registration that minimises from the close mark.
const REGISTERED = [{ id: "e2e-eyes", name: "Eyes", match: "xeyes", closeAction: "minimize" }];

let home;
let manager;
let app;
let clients;  // the X programs the test starts, and the X server's view of them
let bar;      // the bar's X window
let logo;
let eyes;

before(async () => {
  home = await makeHome();
  home.env.GDK_SCALE = "1";
  await writeRegistered(home, REGISTERED);
  clients = xClients(home.env);
  manager = await startWindowManager(home.env);
  logo = await clients.start(["xlogo", "-geometry", "400x300+700+560"]);
  eyes = await clients.start(["xeyes", "-geometry", "300x200+150+640"]);
  app = await startDriven(home);
  await app.wd.switchTo(await app.handle("main"));
  [bar] = await until(async () => {
    const shown = await findShownWindows("Nivolet");
    return shown.length === 1 && shown.map(Number);
  }, "the bar's window");
  // Every window is a tab in the "all" mode.
  await until(() => page("return document.getElementById('mode').title !== '감지 모드 전환 (등록만 / 전체)';"),
    "the bar has started");
  await clickOn("#mode");
  await until(async () => (await tabClass(logo)) !== null && (await tabClass(eyes)) !== null, "the tabs");
  await countCommands();
});
after(async () => {
  await app?.quit();
  clients?.stopAll();
  await manager?.stop();
  await home?.remove();
});

async function page(body, args = []) {
  const reply = await app.run("main", body, args);
  if (reply.err !== undefined) throw new Error(reply.err);
  return reply.ok;
}

const tabOf = (hwnd) => `.tab[data-hwnd="${hwnd}"]`;
const tabClass = (hwnd) => page(`const tab = document.querySelector('${tabOf(hwnd)}'); return tab ? tab.className : null;`);
const tabOrder = () => page("return [...document.querySelectorAll('#tabs .tab')].map((tab) => Number(tab.dataset.hwnd));");

// The page's commands as they go to the back end and their answers as they come back, counted by name: a
// poll is one list_windows, its detachment check one get_window_rect. A call leaves as its JSON text; its
// reply comes back through a call into the page, which first reads the call's id with JSON.parse.
function countCommands() {
  return page(`
    if (window.__e2eCommands) return;
    const sent = {};
    const answered = {};
    const waiting = new Map();
    const channel = window.webkit.messageHandlers.nivolet;
    const post = channel.postMessage.bind(channel);
    channel.postMessage = (text) => {
      const { id, cmd } = JSON.parse(text);
      sent[cmd] = (sent[cmd] ?? 0) + 1;
      waiting.set(id, cmd);
      return post(text);
    };
    const parse = JSON.parse;
    JSON.parse = (...args) => {
      const value = parse(...args);
      if (typeof value === "string" && waiting.has(value)) {
        const cmd = waiting.get(value);
        waiting.delete(value);
        answered[cmd] = (answered[cmd] ?? 0) + 1;
      }
      return value;
    };
    window.__e2eCommands = { sent, answered };`);
}
const commands = () => page("return window.__e2eCommands;");

const checksAnswered = async () => (await commands()).answered.get_window_rect ?? 0;

// Two more detachment checks of the attached window have been answered since `since` (a count of answered
// get_window_rect), or it has turned detached, after which no check comes.
async function untilTwoChecksLater(window, since) {
  await until(async () => (await checksAnswered()) >= since + 2 || (await tabClass(window)) !== "tab active",
    "two polls later");
}

// The screen point at the middle of the first element `selector` finds in the bar.
async function screenPoint(selector) {
  const box = await page(`const r = document.querySelector(args[0]).getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 };`, [selector]);
  const origin = clients.geometry(bar);
  return { x: Math.round(origin.x + box.x), y: Math.round(origin.y + box.y) };
}

async function clickOn(selector) {
  const point = await screenPoint(selector);
  await xdotool("mousemove", String(point.x), String(point.y), "click", "1");
}

// Presses the grip, moves the pointer by (dx, dy) in steps and lets go, as a user drags the bar.
async function dragGrip(dx, dy) {
  const from = await screenPoint(".grip");
  const start = clients.outerRect(bar);
  await xdotool("mousemove", String(from.x), String(from.y), "mousedown", "1");
  await until(() => page("return document.querySelector('.tabbar').hasPointerCapture(1);"), "the drag has begun");
  const steps = 4;
  for (let step = 1; step <= steps; step++) {
    const x = from.x + Math.round((dx * step) / steps);
    const y = from.y + Math.round((dy * step) / steps);
    await xdotool("mousemove", String(x), String(y));
    await until(() => {
      const now = clients.outerRect(bar);
      return now.x - start.x === x - from.x && now.y - start.y === y - from.y;
    }, "the bar under the pointer");
  }
  await xdotool("mouseup", "1");
}

function workArea() {
  const [x, y, w, h] = clients.tool("xprop", ["-root", "_NET_WORKAREA"]).match(/= (\d+), (\d+), (\d+), (\d+)/).slice(1).map(Number);
  return { x, y, w, h };
}

// Where a filled window goes below the bar as it is now.
function belowBar() {
  const b = clients.outerRect(bar);
  const area = workArea();
  return { x: b.x, y: b.y + OFFSET, w: b.w, h: Math.max(area.y + area.h - (b.y + OFFSET), 120) };
}

const untilBelowBar = (window) =>
  until(() => isDeepStrictEqual(clients.outerRect(window), belowBar()), "the window below the bar");

// The X windows from the bottom of the stack to its top.
const stacking = () => [...clients.tool("xprop", ["-root", "_NET_CLIENT_LIST_STACKING"]).matchAll(/0x[0-9a-f]+/g)].map((m) => Number(m[0]));
const upperOf = (a, b) => (stacking().indexOf(a) > stacking().indexOf(b) ? a : b);

async function attach(window) {
  await clickOn(tabOf(window));
  await until(async () => (await tabClass(window)) === "tab active", "the tab attached");
  await untilBelowBar(window);
}

test("an attached window follows two drags by the grip, a move of the bar and docking, and stays attached", async () => {
  await attach(logo);
  const moves = [
    ["a drag by the grip", () => dragGrip(150, 240)],
    ["a second drag", () => dragGrip(-120, -90)],
    ["a move of the bar window", () => xdotool("windowmove", String(bar), "260", "420")],
    ["docking to the left half", () => clickOn("#dockL")],
    ["docking to the right half, at the same width", () => clickOn("#dockR")],
  ];
  for (const [what, move] of moves) {
    const barBefore = clients.outerRect(bar);
    await move();
    await until(() => !isDeepStrictEqual(clients.outerRect(bar), barBefore), `the bar moved: ${what}`);
    await untilBelowBar(logo);
    await untilTwoChecksLater(logo, await checksAnswered());
    assert.equal(await tabClass(logo), "tab active", what);
    assert.deepEqual(clients.outerRect(logo), belowBar(), what);
  }
  assert.deepEqual(clients.outerRect(bar), { x: SCREEN.w / 2, y: 0, w: SCREEN.w / 2, h: BAR_HEIGHT });
});

test("the maximise button widens the bar along the work area's top, and its second click restores it", async () => {
  // Off the top, the bar gives its reservation up and the work area is the whole screen again.
  await dragGrip(-300, 300);
  await until(() => workArea().y === 0, "the reservation given up");
  const restored = clients.outerRect(bar);
  await attach(logo);

  await clickOn("#max");
  const area = workArea();
  await until(() => isDeepStrictEqual(clients.outerRect(bar), { x: area.x, y: area.y, w: area.w, h: BAR_HEIGHT }),
    "the maximised bar folded back to its height at the work area's top");
  await untilBelowBar(logo);

  await clickOn("#max");
  await until(() => isDeepStrictEqual(clients.outerRect(bar), restored), "the bar where it was");
  await untilBelowBar(logo);
  assert.equal(await tabClass(logo), "tab active");
});

test("a maximised bar dragged away from where the maximise put it is maximised again by the next click", async () => {
  await clickOn("#max");
  const area = workArea();
  const maximised = { x: area.x, y: area.y, w: area.w, h: BAR_HEIGHT };
  await until(() => isDeepStrictEqual(clients.outerRect(bar), maximised), "the maximised bar");
  await dragGrip(0, 300);
  const dragged = clients.outerRect(bar);
  await clickOn("#max");
  await until(() => isDeepStrictEqual(clients.outerRect(bar), maximised), "the bar maximised again");
  await clickOn("#max");
  await until(() => isDeepStrictEqual(clients.outerRect(bar), dragged), "the bar where it was dragged");
});

test("docking ends the maximise: the next click of the maximise button widens the docked bar again", async () => {
  await clickOn("#max");
  const area = workArea();
  const maximised = { x: area.x, y: area.y, w: area.w, h: BAR_HEIGHT };
  await until(() => isDeepStrictEqual(clients.outerRect(bar), maximised), "the maximised bar");

  await clickOn("#dockT");
  const docked = maximised;
  await until(() => workArea().y === area.y + BAR_HEIGHT, "the top strip reserved");
  await until(() => isDeepStrictEqual(clients.outerRect(bar), docked), "the bar docked across the full width");

  // As on Windows, where docking restores a maximised bar first, this click maximises the docked bar (into
  // the work area below its strip) instead of giving it back the size and place it had before the first.
  await clickOn("#max");
  const below = workArea();
  await until(() => isDeepStrictEqual(clients.outerRect(bar), { x: below.x, y: below.y, w: below.w, h: BAR_HEIGHT }),
    "the docked bar maximised again at full width");
});

test("a minimised window slides back below the bar without leaving the monitor", async () => {
  await attach(logo);
  // The user puts it somewhere else on the monitor, smaller.
  clients.tool("xdotool", ["windowsize", String(logo), "400", "300", "windowmove", String(logo), "520", "600"]);
  await until(() => {
    const put = clients.outerRect(logo);
    return put.x === 520 && put.y === 600 && put.y + put.h <= SCREEN.h;
  }, "the window put elsewhere");
  await until(async () => (await tabClass(logo)) === "tab active detached", "the moved window detached");
  clients.tool("xdotool", ["windowminimize", String(logo)]);
  await until(() => /window state: Iconic/.test(clients.tool("xprop", ["-id", String(logo), "WM_STATE"])), "the window minimised");

  // openbox first draws the frame growing back from below the screen, a title bar's height: what it shows
  // of the whole window is what the slide moves.
  const frame = clients.frameOf(logo);
  const shown = [];
  await clickOn(tabOf(logo));
  await until(() => {
    const { viewable, ...now } = clients.geometry(frame);
    const whole = clients.outerRect(logo);
    if (viewable && now.h >= whole.h) shown.push(now);
    return isDeepStrictEqual(whole, belowBar());
  }, "the window below the bar");
  for (const rect of shown) {
    assert.ok(rect.x >= 0 && rect.y >= 0 && rect.x + rect.w <= SCREEN.w && rect.y + rect.h <= SCREEN.h,
      `the window shown off the monitor: ${JSON.stringify(rect)}`);
  }
  await until(async () => (await tabClass(logo)) === "tab active", "the tab attached");
});

test("after two quick clicks the selected tab is the window on top below the bar, whichever placement ends last", async () => {
  // The slow placement restores its window and slides it in from elsewhere; the fast one finds its window
  // in place.
  const orders = [
    ["the slow placement clicked first", { attached: eyes, away: logo, clicks: [logo, eyes] }],
    ["the fast placement clicked first", { attached: logo, away: eyes, clicks: [logo, eyes] }],
  ];
  for (const [what, { attached, away, clicks }] of orders) {
    await attach(away);
    await attach(attached);
    clients.tool("xdotool", ["windowmove", String(away), "600", "500"]);
    clients.tool("xdotool", ["windowminimize", String(away)]);
    await until(() => /window state: Iconic/.test(clients.tool("xprop", ["-id", String(away), "WM_STATE"])), "the window minimised");
    const [first, second] = await Promise.all(clicks.map((window) => screenPoint(tabOf(window))));
    const answered = (await commands()).answered.attach_below ?? 0;
    await xdotool("mousemove", String(first.x), String(first.y), "click", "1", "sleep", "0.125",
      "mousemove", String(second.x), String(second.y), "click", "1");
    await until(async () => ((await commands()).answered.attach_below ?? 0) >= answered + 2, `both answers: ${what}`);
    const selected = await page("const tab = document.querySelector('#tabs .tab.active'); return tab ? Number(tab.dataset.hwnd) : null;");
    assert.equal(selected, upperOf(logo, eyes), what);
    assert.deepEqual(clients.outerRect(selected), belowBar(), what);
    assert.equal(await tabClass(selected), "tab active", what);
  }
});

test("a tab whose close mark minimises comes back at the end and stays while its window is minimised", async () => {
  const order = await tabOrder();
  assert.ok(order.includes(eyes));
  await clickOn(`${tabOf(eyes)} .tclose`);
  await until(() => /window state: Iconic/.test(clients.tool("xprop", ["-id", String(eyes), "WM_STATE"])), "the window minimised");
  const back = [...order.filter((hwnd) => hwnd !== eyes), eyes];
  await until(async () => JSON.stringify(await tabOrder()) === JSON.stringify(back), "the tab back at the end");
  // no later poll misses the minimised window
  for (let round = 0; round < 2; round++) {
    const polls = (await commands()).answered.list_windows ?? 0;
    await until(async () => ((await commands()).answered.list_windows ?? 0) > polls, "the next poll");
    assert.deepEqual(await tabOrder(), back);
  }
  assert.equal(await tabClass(eyes), "tab");
});

test("a wheel notch over the tabs scrolls them by what a notch scrolls on Windows", async () => {
  for (let more = 0; more < 8; more++) await clients.start(["xlogo", "-geometry", `200x150+${40 + 60 * more}+700`]);
  await until(async () => (await tabOrder()).length >= 10, "the new tabs");
  const scrollable = await page("const strip = document.getElementById('tabs'); return strip.scrollWidth - strip.clientWidth;");
  assert.ok(scrollable > NOTCH_PX, `the tabs overflow the strip by ${scrollable} pixels`);
  await page("document.getElementById('tabs').scrollLeft = 0;");

  const point = await screenPoint("#tabs");
  await xdotool("mousemove", String(point.x), String(point.y), "click", "5");
  await until(async () => (await page("return document.getElementById('tabs').scrollLeft;")) !== 0, "the tabs scrolled");
  assert.equal(await page("return document.getElementById('tabs').scrollLeft;"), NOTCH_PX);
  await xdotool("click", "4");
  await until(async () => (await page("return document.getElementById('tabs').scrollLeft;")) === 0, "the tabs scrolled back");
});
