// A small W3C WebDriver client for WebKitWebDriver, on Node's own fetch and child_process.
import { spawn } from "node:child_process";
import net from "node:net";

const STATUS_POLL_MS = 50;
const STARTUP_LIMIT_MS = 20000;
// No single WebDriver request may take longer; a hung program fails the test instead of stalling it.
const REQUEST_LIMIT_MS = 60000;

export function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.unref();
    server.on("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
// The key under which WebDriver names an element reference.
const ELEMENT_KEY = "element-6066-11e4-a52e-4f735466cecf";
const REPAINT_EVERY_MS = 250;

export class WebDriver {
  constructor(driver, base, session) {
    this.driver = driver;
    this.base = base;
    this.session = session;
  }

  // Starts WebKitWebDriver and, through it, the program with `args`; `env` is the program's environment.
  static async start({ binary, args = [], env = process.env, browserName = "Nivolet" }) {
    const wd = await WebDriver.startDriver(env);
    await wd.newSession({ browserName, "webkitgtk:browserOptions": { binary, args } });
    return wd;
  }

  // Starts WebKitWebDriver for a program already running in automation mode whose inspector listens at
  // `address` ("host:port"), and attaches a session to it once it listens.
  static async attach({ address, browserName = "Nivolet" }) {
    const wd = await WebDriver.startDriver(process.env);
    wd.capabilities = { browserName, "webkitgtk:browserOptions": { targetAddress: address } };
    const deadline = Date.now() + STARTUP_LIMIT_MS;
    for (;;) {
      try {
        await wd.newSession(wd.capabilities);
        return wd;
      } catch (error) {
        if (Date.now() > deadline) {
          await wd.quit();
          throw error;
        }
        await pause(STATUS_POLL_MS);
      }
    }
  }

  static async startDriver(env) {
    const port = await freePort();
    const driver = spawn("WebKitWebDriver", [`--port=${port}`, "--host=127.0.0.1"], {
      env,
      stdio: ["ignore", "ignore", "pipe"],
    });
    let driverErrors = "";
    driver.stderr?.on("data", (chunk) => { driverErrors += chunk; });
    const exited = new Promise((resolve) => driver.once("exit", (code) => resolve(code)));
    const base = `http://127.0.0.1:${port}`;
    const deadline = Date.now() + STARTUP_LIMIT_MS;
    for (;;) {
      try {
        const status = await fetch(`${base}/status`);
        if (status.ok && (await status.json()).value.ready) break;
      } catch (_) {
        // not listening yet
      }
      if (Date.now() > deadline) {
        driver.kill();
        throw new Error(`WebKitWebDriver did not start: ${driverErrors}`);
      }
      await pause(STATUS_POLL_MS);
    }
    const wd = new WebDriver(driver, base, null);
    wd.exited = exited;
    return wd;
  }

  // A new session (the program's pages with new handles); an attached driver attaches again. A session the
  // engine has ended still counts until it is asked for something, so the old one is ended first.
  async newSession(capabilities = this.capabilities) {
    if (this.session) await request(this.base, "DELETE", `/session/${this.session}`).catch(() => {});
    this.session = null;
    this.requestedAt = Date.now();
    const created = await request(this.base, "POST", "/session", { capabilities: { alwaysMatch: capabilities } });
    this.session = created.sessionId;
  }

  call(method, path, body) {
    return request(this.base, method, `/session/${this.session}${path}`, body);
  }

  handles() { return this.call("GET", "/window/handles"); }
  switchTo(handle) { return this.call("POST", "/window", { handle }); }
  windowRect() { return this.call("GET", "/window/rect"); }
  execute(script, args = []) { return this.call("POST", "/execute/sync", { script, args }); }
  // The first element of the current page that `selector` finds, clicked or typed into as a user would.
  async element(selector) {
    return Object.values(await this.call("POST", "/element", { using: "css selector", value: selector }))[0];
  }
  async click(selector) { await this.call("POST", `/element/${await this.element(selector)}/click`, {}); }
  async type(selector, text) { await this.call("POST", `/element/${await this.element(selector)}/value`, { text }); }
  executeAsync(script, args = []) { return this.call("POST", "/execute/async", { script, args }); }
  // One element of the current page as the engine draws it, PNG bytes.
  async elementScreenshot(selector) {
    const element = await this.element(selector);
    return this.whileRepainting(() => this.call("GET", `/element/${element}/screenshot`));
  }
  // The engine answers a screenshot with the next frame it draws, and a page at rest draws none: while the
  // picture is taken, the page keeps changing an outline nobody can see.
  async whileRepainting(take) {
    await this.execute(`window.__wdRepaint ??= setInterval(() => {
        const style = document.body.style;
        style.outline = style.outline === "1px solid transparent" ? "2px solid transparent" : "1px solid transparent";
      }, ${REPAINT_EVERY_MS});`);
    try {
      return Buffer.from(await take(), "base64");
    } finally {
      await this.execute(`clearInterval(window.__wdRepaint); window.__wdRepaint = undefined;
        document.body.style.outline = "";`);
    }
  }
  // Commands then act in the frame element that `selector` finds, or again in the top page.
  async switchToFrame(selector) { await this.call("POST", "/frame", { id: { [ELEMENT_KEY]: await this.element(selector) } }); }
  switchToTop() { return this.call("POST", "/frame", { id: null }); }

  // Runs `expression` (an async function body over `args`) in the current page and returns its value.
  evaluate(body, args = []) {
    const script = `const done = arguments[arguments.length - 1];
      const args = Array.prototype.slice.call(arguments, 0, -1);
      (async (...args) => { ${body} })(...args).then(
        (value) => done({ ok: value === undefined ? null : value }),
        (error) => done({ err: typeof error === "string" ? error : String(error && error.message || error) }));`;
    return this.executeAsync(script, args);
  }

  // The window handle whose page has the page API with this label. A window may go while it is asked
  // (the update window closes itself when there is no update): it is passed over.
  async handleOf(label) {
    for (const handle of await this.handles()) {
      let found;
      try {
        await this.switchTo(handle);
        found = await this.execute("return window.__NIVOLET__ ? window.__NIVOLET__.label : null;");
      } catch (error) {
        if (/no such window/.test(error.message)) continue;
        throw error;
      }
      if (found === label) return handle;
    }
    return null;
  }

  async quit() {
    try {
      if (this.session) await request(this.base, "DELETE", `/session/${this.session}`);
    } finally {
      this.driver.kill();
      await this.exited;
    }
  }
}

async function request(base, method, path, body) {
  let response;
  let text;
  try {
    response = await fetch(`${base}${path}`, {
      method,
      headers: body === undefined ? {} : { "Content-Type": "application/json" },
      body: body === undefined ? undefined : JSON.stringify(body),
      signal: AbortSignal.timeout(REQUEST_LIMIT_MS),
    });
    text = await response.text();
  } catch (error) {
    // The abort is a DOMException, which the test reporter shows as "{}": name the request instead.
    if (error?.name === "TimeoutError") throw new Error(`${method} ${path}: no answer within ${REQUEST_LIMIT_MS} ms`);
    throw error;
  }
  const parsed = text ? JSON.parse(text) : {};
  if (!response.ok) {
    const value = parsed.value || {};
    throw new Error(`${method} ${path}: ${value.error || response.status}: ${value.message || text}`);
  }
  return parsed.value === undefined ? parsed : parsed.value;
}
