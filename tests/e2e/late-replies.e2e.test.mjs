// The real program in the real web engine answering a call long after it was made: an installer download
// from a loopback service that takes 25 s, while the page goes on calling the program, again and again.
import assert from "node:assert/strict";
import http from "node:http";
import { setTimeout as pause } from "node:timers/promises";
import { after, before, test } from "node:test";
import { makeHome, startDriven } from "./support/program.mjs";

const CHUNK = Buffer.alloc(1024, 0x4e);
const CHUNKS = 50;
const DRIP_MS = 500;  // 50 chunks, one every half second: 25 s for the whole installer
const ROUNDS = 3;
const POLL_MS = 250;
const ROUND_LIMIT_MS = 120000;
const DIGEST_MISMATCH = "무결성 검증 실패(SHA-256 불일치) — 설치 중단";

let home;
let app;
let service;
let installerUrl;

before(async () => {
  service = http.createServer((request, response) => {
    if (request.url !== "/installer") {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, {
      "Content-Type": "application/octet-stream",
      "Content-Length": String(CHUNKS * CHUNK.length),
    });
    let sent = 0;
    const timer = setInterval(() => {
      response.write(CHUNK);
      sent += 1;
      if (sent === CHUNKS) {
        clearInterval(timer);
        response.end();
      }
    }, DRIP_MS);
    request.on("close", () => clearInterval(timer));
  });
  await new Promise((resolve) => service.listen(0, "127.0.0.1", resolve));
  installerUrl = `http://127.0.0.1:${service.address().port}/installer`;
  home = await makeHome();
  app = await startDriven(home);
});
after(async () => {
  await app?.quit();
  service?.closeAllConnections();
  await new Promise((resolve) => service?.close(resolve) ?? resolve());
  await home?.remove();
});

// Starts the download in the page and keeps calling other commands around it until its reply is in.
const START_ROUND = `
  const [url] = args;
  const api = window.__NIVOLET__;
  const round = { started: Date.now(), around: 0, wrong: [] };
  window.e2eRound = round;
  api.invoke("download_install", { url, sha256: "0".repeat(64) }).then(
    (ok) => { round.reply = { ok }; }, (err) => { round.reply = { err }; }).finally(() => {
    round.seconds = (Date.now() - round.started) / 1000;
  });
  (async () => {
    while (!round.reply) {
      const [version, load, registered, visible] = await Promise.all([
        api.invoke("app_version"), api.invoke("system_load"), api.invoke("get_registered"),
        api.invoke("plugin:window|is_visible", { label: "main" })]);
      round.around += 1;
      if (version !== "0.1.79") round.wrong.push(version);
      if (!load || typeof load.cpu !== "number") round.wrong.push(load);
      if (typeof registered !== "string") round.wrong.push(registered);
      if (visible !== true) round.wrong.push(visible);
      await new Promise((resolve) => setTimeout(resolve, 300));
    }
  })();`;

async function roundResult() {
  const deadline = Date.now() + ROUND_LIMIT_MS;
  for (;;) {
    const seen = await app.run("main", "return window.e2eRound.seconds === undefined ? null : window.e2eRound;");
    if (seen.ok) return seen.ok;
    if (Date.now() > deadline) throw new Error("gave up waiting: the download's reply");
    await pause(POLL_MS);
  }
}

test("a reply 25 s late arrives as sent while other calls go on around it, round after round", async () => {
  for (let round = 1; round <= ROUNDS; round += 1) {
    await app.run("main", START_ROUND, [installerUrl]);
    const result = await roundResult();
    assert.deepEqual(result.reply, { err: DIGEST_MISMATCH }, `round ${round}`);
    assert.ok(result.seconds >= (CHUNKS - 1) * DRIP_MS / 1000, `round ${round} took ${result.seconds} s`);
    assert.ok(result.around > 0, `round ${round}: calls around the download`);
    assert.deepEqual(result.wrong, [], `round ${round}`);
    assert.deepEqual(await app.invoke("main", "app_version"), { ok: "0.1.79" });
  }
});
