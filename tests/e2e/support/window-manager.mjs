// An EWMH window manager (openbox) on the test's display, for tests whose windows must be placed, kept on
// screen and moved as a desktop does it.
import { execFile, spawn } from "node:child_process";
import { readFileSync } from "node:fs";
import path from "node:path";
import { promisify } from "node:util";
import { setTimeout as pause } from "node:timers/promises";

import { until } from "./program.mjs";

const run = promisify(execFile);
const CHECK_EVERY_MS = 50;
const PROBE_ATTEMPTS = 10;
const CHECKS_PER_PROBE = 40;

async function rootProperty(env, name) {
    const { stdout } = await run("xprop", ["-root", name], { env });
    return stdout.includes("not found") || stdout.includes("no such atom") ? false : stdout;
}

async function managedClients(env) {
    const list = await rootProperty(env, "_NET_CLIENT_LIST");
    return list ? (list.match(/0x[0-9a-f]+/g) ?? []) : [];
}

// openbox names itself before it frames new windows, and a window mapped in between can be left unmanaged
// for good: fresh probe windows show when it frames them.
async function framesWindows(env) {
    for (let attempt = 0; attempt < PROBE_ATTEMPTS; attempt++) {
        const probe = spawn("xlogo", [], { env, stdio: "ignore" });
        const gone = new Promise((resolve) => probe.once("exit", resolve));
        try {
            for (let check = 0; check < CHECKS_PER_PROBE; check++) {
                if ((await managedClients(env)).length > 0) return true;
                await pause(CHECK_EVERY_MS);
            }
        } finally {
            probe.kill();
            await gone;
        }
    }
    return false;
}

// On a busy machine openbox can take longer than a test's usual wait to name itself.
const TAKE_OVER_LIMIT_MS = 60000;

async function untilTakenOver(env, manager, said) {
    const deadline = Date.now() + TAKE_OVER_LIMIT_MS;
    for (;;) {
        if (manager.exitCode !== null || manager.signalCode !== null) {
            throw new Error(`openbox ended as it started (${manager.exitCode ?? manager.signalCode}): ${said()}`);
        }
        if ((await rootProperty(env, "_NET_SUPPORTING_WM_CHECK")) && (await rootProperty(env, "_NET_WORKAREA"))) return;
        if (Date.now() > deadline) throw new Error("gave up waiting: openbox takes over the display");
        await pause(CHECK_EVERY_MS);
    }
}

export async function startWindowManager(env) {
    const manager = spawn("openbox", ["--sm-disable"], { env, stdio: ["ignore", "ignore", "pipe"] });
    let errors = "";
    manager.stderr.on("data", (chunk) => { errors = (errors + chunk).slice(-2000); });
    // openbox writes its messages to a log file of its own as well
    const said = () => {
        let log = "";
        try {
            log = readFileSync(path.join(env.XDG_CACHE_HOME ?? "", "openbox", "openbox.log"), "utf8");
        } catch {}
        return `${errors.trim()} ${log.trim()}`;
    };
    const exited = new Promise((resolve) => manager.once("exit", resolve));
    const stop = async () => {
        manager.kill();
        await exited;
    };
    try {
        await untilTakenOver(env, manager, said);
        if (!(await framesWindows(env))) throw new Error("openbox does not manage windows");
        await until(async () => (await managedClients(env)).length === 0, "the probe windows are gone");
    } catch (error) {
        await stop();
        throw error;
    }
    return { stop };
}
