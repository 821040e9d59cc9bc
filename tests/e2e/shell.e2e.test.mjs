// The real program in the real web engine, driven through WebKit's WebDriver.
import assert from "node:assert/strict";
import { readdir, readFile } from "node:fs/promises";
import { after, before, describe, test } from "node:test";
import { findShownWindows, makeHome, startDriven, until, xdotool, xprop } from "./support/program.mjs";

describe("the program's windows and pages", () => {
  let home;
  let app;

  before(async () => {
    home = await makeHome();
    app = await startDriven(home);
  });
  after(async () => {
    await app?.quit();
    await home?.remove();
  });

  test("main is shown 900 x 36, undecorated and on top; settings and update are hidden", async () => {
    assert.deepEqual(await app.invoke("main", "plugin:window|outer_size", { label: "main" }),
      { ok: { width: 900, height: 36 } });
    assert.deepEqual(await app.invoke("main", "plugin:window|is_visible", { label: "main" }), { ok: true });
    assert.deepEqual(await app.invoke("main", "plugin:window|is_visible", { label: "settings" }), { ok: false });
    const update = await app.invoke("main", "plugin:window|is_visible", { label: "update" });
    // The update page may already have closed its window, having found no update.
    assert.ok(update.ok === false || /not found/.test(update.err), JSON.stringify(update));

    const [bar] = await findShownWindows("Nivolet");
    assert.ok(bar, "the bar's X window");
    assert.match(await xprop(bar, "_NET_WM_STATE"), /_NET_WM_STATE_ABOVE/);
    // Motif hints: flags with the decorations bit, then decorations 0.
    assert.match(await xprop(bar, "_MOTIF_WM_HINTS"), /= 0x2, 0x0, 0x0,/);
  });

  test("the window manager is told how small main and settings may get, and that a fixed window keeps its size",
    async () => {
      const [bar] = await findShownWindows("Nivolet");
      assert.match(await xprop(bar, "WM_NORMAL_HINTS"), /minimum size: 360 by 30\n/);

      await app.invoke("main", "plugin:window|show", { label: "settings" });
      const [settings] = await until(async () => {
        const found = await findShownWindows("Nivolet 설정");
        return found.length ? found : undefined;
      }, "the settings window shown");
      assert.match(await xprop(settings, "WM_NORMAL_HINTS"), /minimum size: 520 by 420\n/);
      await app.invoke("main", "plugin:window|hide", { label: "settings" });

      // As "update" is made: not resizable, so its least and greatest sizes are its own.
      await app.invoke("main", "plugin:webview|create_webview_window", { options: {
        label: "bar-fixed1", url: "index.html", title: "e2e fixed", width: 480, height: 460, resizable: false } });
      const [fixed] = await until(async () => {
        const found = await findShownWindows("e2e fixed");
        return found.length ? found : undefined;
      }, "the fixed window shown");
      const hints = await xprop(fixed, "WM_NORMAL_HINTS");
      assert.match(hints, /minimum size: 480 by 460\n/);
      assert.match(hints, /maximum size: 480 by 460\n/);
      await app.invoke("main", "plugin:window|close", { label: "bar-fixed1" });
      await until(async () => !(await app.labels()).includes("bar-fixed1"), "bar-fixed1 gone");
    });

  test("a command's reply comes back to the page as data", async () => {
    assert.deepEqual(await app.invoke("main", "app_version", {}), { ok: "0.1.79" });
    assert.deepEqual(await app.invoke("settings", "app_version"), { ok: "0.1.79" });
    assert.deepEqual(await app.run("main", "return await window.__NIVOLET__.invoke('app_version', new Uint8Array([1, 2]));"),
      { ok: "0.1.79" });
  });

  test("an argument nested deeper than the program reads answers the argument error, and the page goes on",
    async () => {
      // One call a script: the engine writes (and fails to write) such values slowly on a busy machine.
      const answer = (command, key, levels) => app.run("main", `
        const [command, key, levels] = args;
        let value = "INFO";
        for (let i = 0; i < levels; i += 1) value = [value];
        return await window.__NIVOLET__.invoke(command, { [key]: value, msg: "e2e deep" }).then(
          (ok) => ({ ok }), (err) => ({ err }));`, [command, key, levels]).then((r) => r.ok);
      assert.deepEqual(await answer("log_event", "level", 30000),
        { err: "invalid args `level` for command `log_event`: nesting deeper than 256 levels" });
      assert.deepEqual(await answer("log_event", "level", 100000),
        { err: "invalid args `level` for command `log_event`: the page could not write it as JSON: " +
          "Maximum call stack size exceeded." });
      assert.deepEqual(await answer("app_version", "unused", 100000), { ok: "0.1.79" });
      assert.equal((await app.invoke("main", "system_load")).ok.cpu >= 0, true);
    });

  test("a text holding half of a surrogate pair answers the argument error of its command", async () => {
    const answers = await app.run("settings", `
      const api = window.__NIVOLET__;
      const answer = (call) => call.then((ok) => ({ ok }), (err) => ({ err }));
      const before = await api.invoke("get_registered");
      return {
        refused: await answer(api.invoke("set_registered", { data: "x\\ud800y" })),
        ignored: await answer(api.invoke("app_version", { note: "\\udc00" })),
        kept: (await api.invoke("get_registered")) === before,
      };`);
    assert.deepEqual(answers.ok, {
      refused: { err: "invalid args `data` for command `set_registered`: lone surrogate U+D800 in a string" },
      ignored: { ok: "0.1.79" },
      kept: true,
    });
  });

  test("a name that is no command is rejected with the shell's text, carrying the name exactly", async () => {
    for (const name of ["App_version", "app_version ", "nope\"); alert(1); (\"", "back\\slash", "</script>",
      "line\nbreak", "sep\u2028arator", "한글"]) {
      assert.deepEqual(await app.invoke("main", name, {}), { err: `Command ${name} not found` }, name);
    }
  });

  test("calls from one page are answered in the order they were sent", async () => {
    const answers = await app.run("main", `
      const api = window.__NIVOLET__;
      const order = [];
      await Promise.all(Array.from({ length: 20 }, (_, i) =>
        api.invoke(i % 2 ? "app_version" : "plugin:window|is_visible", { label: "main" }).then(() => order.push(i))));
      return order;`);
    assert.deepEqual(answers.ok, Array.from({ length: 20 }, (_, i) => i));
  });

  test("the page API exists only as the frozen object of our own pages", async () => {
    const seen = await app.run("main", `
      const api = window.__NIVOLET__;
      let replaced = true;
      try { window.__NIVOLET__ = null; } catch (_) { replaced = false; }
      const frame = document.createElement("iframe");
      const loaded = new Promise((resolve) => { frame.onload = resolve; });
      frame.src = "/update.html";
      document.body.appendChild(frame);
      await loaded;
      const inFrame = typeof frame.contentWindow.__NIVOLET__;
      frame.remove();
      return { label: api.label, frozen: Object.isFrozen(api), kept: window.__NIVOLET__ === api,
               origin: location.origin, inFrame };`);
    assert.deepEqual(seen.ok, { label: "main", frozen: true, kept: true, origin: "nivolet://localhost",
                                inFrame: "undefined" });
    assert.deepEqual((await app.run("settings", "return window.__NIVOLET__.label;")).ok, "settings");
  });

  test("assets are served with their types, and unknown paths get a real 404", async () => {
    const served = await app.run("main", `
      const answer = async (path) => { const r = await fetch(path); return [r.status, r.headers.get("content-type")]; };
      return { page: await answer("/index.html"), script: await answer("/main.js"),
               style: await answer("/styles.css"), missing: await answer("/no-such-file.js"),
               module: typeof (await import("/themes.js")) };`);
    assert.deepEqual(served.ok, {
      page: [200, "text/html; charset=utf-8"],
      script: [200, "text/javascript; charset=utf-8"],
      style: [200, "text/css; charset=utf-8"],
      missing: [404, "text/plain; charset=utf-8"],
      module: "object",
    });
  });

  test("web storage is one area shared by every page", async () => {
    await app.run("main", "localStorage.setItem('e2e.shared', 'from main ' + window.__NIVOLET__.label);");
    assert.deepEqual(await app.run("settings", "return localStorage.getItem('e2e.shared');"), { ok: "from main main" });
  });

  test("windows the capability does not cover are refused the shell's services but not the commands", async () => {
    for (const label of ["mainX", "bar-abc123", "bar"]) {
      const made = await app.invoke("main", "plugin:webview|create_webview_window",
        { options: { label, url: "settings.html", visible: false, width: 400, height: 300 } });
      assert.deepEqual(made, { ok: null }, label);
    }
    for (const label of ["mainX", "bar"]) {
      const refused = await app.invoke(label, "plugin:window|show", { label });
      assert.ok(refused.err, label);
      assert.match(refused.err, /not allowed/);
      assert.ok(refused.err.includes(`"${label}"`), refused.err);
      assert.match((await app.invoke(label, "plugin:window|is_visible", { label })).err, /not allowed/, label);
      assert.deepEqual(await app.invoke(label, "app_version", {}), { ok: "0.1.79" }, label);
    }
    assert.deepEqual(await app.invoke("bar-abc123", "plugin:window|is_visible", { label: "bar-abc123" }), { ok: false });
    const destroy = await app.invoke("main", "plugin:window|destroy", { label: "mainX" });
    assert.match(destroy.err, /plugin:window\|destroy not allowed/);
    assert.ok((await app.labels()).includes("mainX"));
    const again = await app.invoke("main", "plugin:webview|create_webview_window", { options: { label: "mainX" } });
    assert.match(again.err, /mainX/);
  });

  test("a close request closes a window whose page does not hold it back; settings only hides", async () => {
    await app.invoke("main", "plugin:window|show", { label: "settings" });
    assert.deepEqual(await app.invoke("main", "plugin:window|close", { label: "settings" }), { ok: null });
    await until(async () => (await app.invoke("main", "plugin:window|is_visible", { label: "settings" })).ok === false,
      "settings hidden");
    assert.ok((await app.labels()).includes("settings"));

    await app.invoke("main", "plugin:webview|create_webview_window",
      { options: { label: "bar-close1", url: "index.html", visible: false, width: 300, height: 36 } });
    assert.ok((await app.labels()).includes("bar-close1"));
    assert.deepEqual(await app.invoke("main", "plugin:window|close", { label: "bar-close1" }), { ok: null });
    await until(async () => !(await app.labels()).includes("bar-close1"), "bar-close1 gone");
  });

  test("events reach every listening page as data", async () => {
    await app.run("main", `
      window.e2eEvents = [];
      window.e2eUnlisten = await window.__NIVOLET__.listen("e2e-ping", (payload) => window.e2eEvents.push(payload));`);
    const payload = { text: "</script>\"'\\\u2028", n: 3, nested: [null, true] };
    assert.deepEqual(await app.invoke("settings", "plugin:event|emit", { event: "e2e-ping", payload }), { ok: null });
    const received = await until(async () => {
      const r = await app.run("main", "return window.e2eEvents;");
      return r.ok.length ? r.ok : undefined;
    }, "the event in main");
    assert.deepEqual(received, [payload]);
    await app.run("main", "await window.e2eUnlisten();");
    await app.invoke("settings", "plugin:event|emit", { event: "e2e-ping", payload: 2 });
    await app.invoke("main", "app_version");
    assert.deepEqual((await app.run("main", "return window.e2eEvents;")).ok, [payload]);
  });

  test("a window's moves and resizes reach its own page", async () => {
    await app.run("main", `
      window.e2eGeometry = [];
      await window.__NIVOLET__.listen("window:moved", (p) => window.e2eGeometry.push(["moved", p]));
      await window.__NIVOLET__.listen("window:resized", (p) => window.e2eGeometry.push(["resized", p]));`);
    const [bar] = await findShownWindows("Nivolet");
    await xdotool("windowmove", bar, "123", "77");
    const moved = await until(async () => {
      const r = await app.run("main", "return window.e2eGeometry;");
      return r.ok.find(([kind, p]) => kind === "moved" && p.x === 123 && p.y === 77);
    }, "the moved event");
    assert.deepEqual(moved, ["moved", { x: 123, y: 77 }]);
    await xdotool("windowsize", bar, "640", "36");
    const resized = await until(async () => {
      const r = await app.run("main", "return window.e2eGeometry;");
      return r.ok.find(([kind, p]) => kind === "resized" && p.width === 640);
    }, "the resized event");
    assert.deepEqual(resized, ["resized", { width: 640, height: 36 }]);
    assert.deepEqual(await app.invoke("main", "plugin:window|outer_position", { label: "main" }), { ok: { x: 123, y: 77 } });
  });

  test("our windows stay on our pages and open no others", async () => {
    // Only windows that appear count: the update window may close itself at any moment meanwhile.
    const before = await app.wd.handles();
    const stayed = await app.run("main", `
      window.e2eMarker = "still here";
      const opened = window.open("https://127.0.0.1:9/");
      location.href = "https://127.0.0.1:9/elsewhere";
      await window.__NIVOLET__.invoke("app_version");
      // Where a dropped file would take the page.
      location.href = "file:///etc/hosts";
      await window.__NIVOLET__.invoke("app_version");
      return { opened: opened === null, marker: window.e2eMarker, protocol: location.protocol };`);
    assert.deepEqual(stayed.ok, { opened: true, marker: "still here", protocol: "nivolet:" });
    assert.deepEqual((await app.run("main", "return window.e2eMarker;")).ok, "still here");
    assert.deepEqual((await app.wd.handles()).filter((handle) => !before.includes(handle)), []);
  });

  test("the URL opener opens web, mail and phone addresses with the default handler, and nothing else", async () => {
    for (const url of ["file:///etc/passwd", "javascript:alert(1)", "https:no-slashes", "https://a/\u0007"]) {
      const refused = await app.invoke("settings", "plugin:opener|open_url", { url, with: null });
      assert.ok(refused.err, url);
    }
    assert.deepEqual(await app.invoke("settings", "plugin:opener|open_url", { url: "https://example.com/direct", with: null }),
      { ok: null });
    await until(async () => (await readFile(home.opened, "utf8").catch(() => "")).includes("https://example.com/direct"),
      "the recorded address");
  });

  test("link clicks go to the default handler exactly as the interception rule says", async () => {
    const cases = [
      { href: "https://example.com/blank", target: "_blank", init: {}, opens: true },
      { href: "https://example.com/ctrl", target: "", init: { ctrlKey: true }, opens: true },
      { href: "mailto:someone@example.com", target: "", init: { shiftKey: true }, opens: true },
      { href: "tel:+82-2-000-0000", target: "_blank", init: {}, opens: true },
      { href: "http://example.com/inner", target: "_blank", init: {}, inner: true, opens: true },
      { href: "https://example.com/plain", target: "", init: {}, opens: false },
      { href: "https://example.com/alt", target: "_blank", init: { altKey: true }, opens: false },
      { href: "https://example.com/meta", target: "_blank", init: { metaKey: true }, opens: false },
      { href: "https://example.com/middle", target: "_blank", init: { button: 1 }, opens: false },
      { href: "https://example.com/handled", target: "_blank", init: {}, handled: true, opens: false },
      { href: "file:///etc/hosts", target: "_blank", init: {}, opens: false },
      { href: "nivolet://localhost/index.html", target: "_blank", init: {}, opens: false },
    ];
    const results = await app.run("settings", `
      const [cases] = args;
      return cases.map((c) => {
        const link = document.createElement("a");
        link.href = c.href;
        if (c.target) link.target = c.target;
        const inner = document.createElement("span");
        inner.textContent = "link";
        link.appendChild(inner);
        link.addEventListener("click", (event) => { if (c.handled) event.preventDefault(); });
        // A click the page leaves alone would navigate; keep the test page where it is.
        document.body.appendChild(link);
        const event = new MouseEvent("click", { bubbles: true, cancelable: true, button: 0, ...c.init });
        window.addEventListener("click", (e) => e.preventDefault(), { once: true });
        (c.inner ? inner : link).dispatchEvent(event);
        link.remove();
        return true;
      });`, [cases]);
    assert.ok(results.ok);
    const sentinel = "https://example.com/sentinel";
    await app.invoke("settings", "plugin:opener|open_url", { url: sentinel, with: null });
    const expected = cases.filter((c) => c.opens).map((c) => c.href);
    const opened = await until(async () => {
      const lines = (await readFile(home.opened, "utf8").catch(() => "")).split("\n").filter(Boolean);
      return [...expected, sentinel].every((u) => lines.includes(u)) ? lines : undefined;
    }, "every intercepted address");
    for (const c of cases) {
      assert.equal(opened.filter((line) => line === c.href).length, c.opens ? 1 : 0, c.href);
    }
  });
});

describe("what the program keeps across starts", () => {
  test("web storage and the bar's place survive a restart", async () => {
    const home = await makeHome();
    try {
      let app = await startDriven(home);
      await app.run("main", "localStorage.setItem('e2e.kept', 'across starts');");
      const [bar] = await findShownWindows("Nivolet");
      await xdotool("windowmove", bar, "211", "97");
      await until(async () => {
        const p = await app.invoke("main", "plugin:window|outer_position", { label: "main" });
        return p.ok.x === 211 && p.ok.y === 97;
      }, "main moved");
      assert.deepEqual(await app.invoke("main", "plugin:window-state|save_window_state", { flags: 3 }), { ok: null });
      await app.quit();

      const state = JSON.parse(await readFile(`${home.dataFolder}/.window-state.json`, "utf8"));
      assert.deepEqual(Object.keys(state.main),
        ["width", "height", "x", "y", "prev_x", "prev_y", "maximized", "visible", "decorated", "fullscreen"]);
      assert.equal(state.main.x, 211);
      assert.equal(state.main.y, 97);
      assert.ok(state.settings, "settings is tracked too");

      app = await startDriven(home);
      assert.deepEqual(await app.run("settings", "return localStorage.getItem('e2e.kept');"), { ok: "across starts" });
      assert.deepEqual(await app.invoke("main", "plugin:window|outer_position", { label: "main" }), { ok: { x: 211, y: 97 } });
      await app.quit();
      const logs = `${home.dataFolder}/logs`;
      let banners = 0;
      for (const file of await readdir(logs)) {
        const lines = (await readFile(`${logs}/${file}`, "utf8")).split("\n");
        banners += lines.filter((l) => l.endsWith("[INFO] === Nivolet v0.1.79 started ===")).length;
      }
      assert.equal(banners, 2);
    } finally {
      await home.remove();
    }
  });
});

// The committed service origin stands for no service at all; a build with another one skips this.
const withService = process.env.NIVOLET_BUILT_SERVICE_ORIGIN ? "this build has an online service" : false;
describe("a build without an online service", { skip: withService }, () => {
  test("checks for no update, shows none, asks for no banner and logs no error", async () => {
    const home = await makeHome();
    let app;
    try {
      app = await startDriven(home);
      const logs = `${home.dataFolder}/logs`;
      const logLines = async () => {
        const lines = [];
        for (const file of await readdir(logs).catch(() => [])) {
          lines.push(...(await readFile(`${logs}/${file}`, "utf8")).split("\n").filter(Boolean));
        }
        return lines;
      };
      // The update page logs its answer, whatever it was, and closes its window.
      await until(async () => !(await app.labels()).includes("update"), "the update window closed");
      await until(async () => (await logLines()).some((l) => l.includes("] [update] ")), "the update page's line");
      await app.quit();
      app = undefined;

      const lines = await logLines();
      assert.deepEqual(lines.filter((l) => l.includes("[ERROR]")), []);
      assert.equal(lines.filter((l) => l.endsWith("[INFO] check_update: this build has no online service")).length, 1);
      assert.ok(lines.some((l) =>
        l.endsWith("[INFO] [update] no update shown (available=false version=undefined hasUrl=false hasSha=false)")));
      const kept = await readdir(home.dataFolder);
      for (const marker of ["install_sent", "last_version", "ad_requested"]) assert.ok(!kept.includes(marker), marker);
    } finally {
      await app?.quit();
      await home.remove();
    }
  });
});
