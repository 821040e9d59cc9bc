// The real program on a real X desktop (openbox on the test's display) when the web process behind its
// pages ends: the pages load again and the bar shows its tabs again, the settings window only hides on a
// close request, and the log says what happened.
import assert from "node:assert/strict";
import { readdir, readFile } from "node:fs/promises";
import path from "node:path";
import { after, before, test } from "node:test";
import { findShownWindows, makeHome, programProcesses, startAttached, until, writeRegistered, xdotool } from "./support/program.mjs";
import { startWindowManager } from "./support/window-manager.mjs";
import { xClients } from "./support/x-clients.mjs";

const REGISTERED = [{ id: "urec01", name: "X Logo", match: "xlogo", enabled: true }];
const ENDED_LINE = /\[ERROR\] web process ended window=main reason=crashed: its page loads again$/;

let home;
let manager;
let clients;
let logo;
let app;

before(async () => {
  home = await makeHome();
  await writeRegistered(home, REGISTERED);
  clients = xClients(home.env);
  manager = await startWindowManager(home.env);
  logo = await clients.start(["xlogo"]);
  app = await startAttached(home);
});
after(async () => {
  await app?.quit();
  clients?.stopAll();
  await manager?.stop();
  await home?.remove();
});

// A probe of a page that may be loading again: no answer yet counts as not yet.
const inMain = (script) => app.run("main", script).then((r) => r.ok, () => undefined);
const hasTab = () => inMain(`return document.querySelector('.tab[data-hwnd="${logo}"]') !== null;`).then((has) => has || undefined);

async function logLines() {
  const folder = path.join(home.dataFolder, "logs");
  const lines = [];
  for (const file of await readdir(folder).catch(() => [])) {
    lines.push(...(await readFile(path.join(folder, file), "utf8")).split("\n"));
  }
  return lines;
}

test("when the pages' web process is killed, the bar polls again, settings hides on close and the log says so",
  async () => {
    await until(() => hasTab(), "the tab of xlogo");
    await app.invoke("main", "plugin:window|show", { label: "settings" });
    const [program] = await programProcesses(home);
    assert.ok(program, "the program's process");
    const [settings] = await until(async () => {
      const found = await findShownWindows("Nivolet 설정", [program.pid]);
      return found.length ? found : undefined;
    }, "the settings window shown");
    // Marks the page as it is now: a page loaded again does not have the mark.
    await app.run("main", "window.e2eBefore = true;");

    assert.equal(program.webProcesses.length, 1, "one web process for every page");
    process.kill(program.webProcesses[0], "SIGKILL");
    // A user closes the settings window at once, whether or not its page is back yet.
    await xdotool("windowactivate", "--sync", settings);
    await xdotool("key", "--clearmodifiers", "alt+F4");
    // The engine ended the session with the pages; a new one attaches to them as they load again.
    await until(() => app.reattach().then(() => true, () => undefined), "a session with the pages loaded again");

    await until(async () => (await inMain(`return window.e2eBefore === undefined &&
        document.querySelector('.tab[data-hwnd="${logo}"]') !== null;`)) === true, "the tab of xlogo in the page loaded again");
    await until(async () => (await findShownWindows("Nivolet 설정", [program.pid])).length === 0, "settings hidden");
    assert.ok((await app.labels()).includes("settings"), "settings is only hidden");
    assert.deepEqual(await app.invoke("settings", "app_version"), { ok: "0.1.79" });
    assert.deepEqual(await app.invoke("main", "plugin:window|is_visible", { label: "settings" }), { ok: false });
    await until(async () => (await logLines()).some((line) => ENDED_LINE.test(line)), "the log line");
    const [still] = await programProcesses(home);
    assert.equal(still.pid, program.pid, "the program itself went on");
    assert.equal(still.webProcesses.length, 1);
    assert.notEqual(still.webProcesses[0], program.webProcesses[0]);
  });
