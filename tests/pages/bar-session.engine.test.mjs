// The bar page in a real engine: the start-up sequence, the warm-up gate of "main", further bars and the
// remembered session.
import { test } from "node:test";
import assert from "node:assert/strict";

import { BAR_WINDOW_OPTIONS, isBarLabel } from "../../src/bar/bars.js";
import { barsPerFile } from "./support/bar-page.mjs";

const { use: withBar } = barsPerFile();

const LABEL = "bar-k2x9";
const SAVE = "plugin:window-state|save_window_state";
const CREATE = "plugin:webview|create_webview_window";
const WAITING = "시스템 안정화 대기 중…";

const count = async (bar, command) => (await bar.callsOf(command)).length;
const listeners = (bar, events) =>
    bar.evaluate((names) => names.map((name) => window.__standIn.listenerCount(name)), events);
const storedBars = (bar) => bar.evaluate(() => localStorage.getItem("qv.bars"));

async function advance(bar, ms) {
    await bar.page.clock.runFor(ms);
    await bar.settle();
}

test("a further bar starts at once: no-activate first, then the registered list, the polls and two reservation checks", async () => {
    await withBar({ label: LABEL, replies: { reserve_if_docked: { error: "no monitor" } } }, async (bar) => {
        const commands = await bar.evaluate(() => window.__standIn.commands());
        const order = ["log_event", "set_no_activate", "get_registered", "set_registered", "list_windows"];
        assert.deepEqual(
            commands.filter((command) => order.includes(command)),
            order,
        );
        assert.deepEqual(await bar.logLines(), [`INFO [${LABEL}] bar ready`]);
        assert.equal(await count(bar, "system_load"), 0, "no warm-up gate");
        const events = ["window:focus-changed", "window:moved", "window:resized", "registered-changed", "tray-new-bar"];
        assert.deepEqual(await listeners(bar, events), [1, 1, 1, 1, 0]);
        assert.equal(
            await bar.evaluate(() => document.body.dispatchEvent(new MouseEvent("contextmenu", { bubbles: true, cancelable: true }))),
            false,
            "the web view's own menu is off",
        );

        const checks = [
            [799, 0],
            [1, 1],
            [1699, 1],
            [1, 2],
            [10000, 2],
        ];
        for (const [ms, expected] of checks) {
            await advance(bar, ms);
            assert.equal(await count(bar, "reserve_if_docked"), expected, `after +${ms}`);
        }
        // 12500 ms: the poll at start and one every 1200 ms; no periodic saves outside "main"
        assert.equal(await count(bar, "list_windows"), 1 + 10);
        assert.equal(await count(bar, SAVE), 0);
        assert.deepEqual(await bar.logLines(), [`INFO [${LABEL}] bar ready`], "failed reservation checks stay quiet");
    });
});

// The start work waits for the document's load, so that the bar counts as loaded without it.
test("a bar makes its first call only once its document has loaded", async () => {
    const initScript = () => {
        window.addEventListener("load", () => {
            window.__callsBeforeLoad = window.__standIn.commands().length;
        });
    };
    for (const label of ["main", LABEL]) {
        await withBar({ label, initScript }, async (bar) => {
            assert.equal(await bar.evaluate(() => window.__callsBeforeLoad), 0, label);
            assert.ok(await count(bar, "list_windows"), `${label} polls all the same`);
        });
    }
});

test("main: buttons and focus at once, the rest after the gate; then saves every 4000 ms and listens to the tray", async () => {
    await withBar({ label: "main", untilPolling: false }, async (bar) => {
        await bar.waitForCalls("system_load", 1);
        const events = ["window:focus-changed", "window:moved", "window:resized", "registered-changed", "tray-new-bar"];
        assert.deepEqual(await listeners(bar, events), [1, 0, 0, 0, 0]);
        assert.equal(await count(bar, "set_no_activate"), 1);
        assert.equal(await count(bar, "get_registered"), 0);
        await advance(bar, 299);
        assert.equal(await count(bar, "system_load"), 1);
        await advance(bar, 1);
        await bar.waitForCalls("list_windows", 1);
        assert.ok((await bar.logLines()).includes("INFO [main] system_load cpu=3% mem=41% uptime=86400s"));
        assert.deepEqual(await listeners(bar, events), [1, 1, 1, 1, 1]);

        const saves = [
            [3999, 0],
            [1, 1],
            [4000, 2],
        ];
        for (const [ms, expected] of saves) {
            await advance(bar, ms);
            assert.equal(await count(bar, SAVE), expected, `after +${ms}`);
        }

        await bar.evaluate(() => window.__standIn.emit("tray-new-bar"));
        await bar.waitForCalls(CREATE, 1);
        const [{ options }] = await bar.callsOf(CREATE);
        assert.ok(isBarLabel(options.label), options.label);
        assert.equal(await storedBars(bar), JSON.stringify([options.label]));
    });
});

test("main right after a boot waits for the processor to calm; a new bar opens meanwhile and is not reopened", async () => {
    await withBar({ label: "main", untilPolling: false, replies: { system_load: { defer: true } } }, async (bar) => {
        const answer = async (sample) => {
            await bar.waitFor(() => window.__standIn.pendingCount("system_load") === 1);
            await bar.evaluate((value) => window.__standIn.resolve("system_load", 0, value), sample);
            await bar.settle();
        };
        await answer({ cpu: -1, mem: 60, uptime: 50 });
        await advance(bar, 300);
        await answer({ cpu: 85.4, mem: 60.5, uptime: 50 });
        assert.equal(await bar.hint(), WAITING);
        assert.ok((await bar.logLines()).includes("INFO [main] system_load cpu=85% mem=61% uptime=50s"));

        // the buttons work during the wait
        await bar.page.click("#plus");
        await bar.waitForCalls(CREATE, 1);
        const [{ options }] = await bar.callsOf(CREATE);

        await advance(bar, 1500);
        await answer({ cpu: 30, mem: 60, uptime: 52 });
        assert.equal(await bar.hint(), WAITING);
        assert.equal(await count(bar, "list_windows"), 0, "no polling during the wait");
        await advance(bar, 1500);
        await answer({ cpu: 20, mem: 60, uptime: 53 });
        await bar.waitForCalls("list_windows", 1);
        assert.ok((await bar.logLines()).includes("INFO [main] warmup done +3s cpu=20%"));
        assert.notEqual(await bar.hint(), WAITING);

        // the restore after the wait finds the new bar's window and skips it
        await advance(bar, 1000);
        assert.deepEqual((await bar.callsOf(CREATE)).map((call) => call.options.label), [options.label]);
        assert.equal(await storedBars(bar), JSON.stringify([options.label]));
    });
});

test("main reopens the remembered bars 300 ms apart at their saved places, skipping existing and foreign labels", async () => {
    const remembered = ["bar-a", "ad_banner", "bar-b", "update", "bar-c"];
    const windows = ["main", "settings", "update", "bar-b"];
    await withBar({ label: "main", windows, storage: { "qv.bars": JSON.stringify(remembered) } }, async (bar) => {
        const created = async () => (await bar.callsOf(CREATE)).map((call) => call.options);
        assert.deepEqual(await created(), [{ label: "bar-a", ...BAR_WINDOW_OPTIONS }]);
        await advance(bar, 299);
        assert.equal((await created()).length, 1);
        await advance(bar, 1);
        await advance(bar, 299);
        assert.equal((await created()).length, 1, "bar-b exists: skipped, but its pause is kept");
        await advance(bar, 1);
        assert.deepEqual(await created(), [
            { label: "bar-a", ...BAR_WINDOW_OPTIONS },
            { label: "bar-c", ...BAR_WINDOW_OPTIONS },
        ]);
        await advance(bar, 3000);
        assert.equal((await created()).length, 2);
        assert.equal(await storedBars(bar), JSON.stringify(remembered), "the list is left as it was");
    });
});

test("a further bar does not reopen the session", async () => {
    await withBar({ label: LABEL, storage: { "qv.bars": '["bar-a"]' } }, async (bar) => {
        await advance(bar, 3000);
        assert.equal(await count(bar, CREATE), 0);
    });
});

test("plus opens a new bar next to this one, remembers it and saves the window state 700 ms later", async () => {
    const replies = {
        "plugin:window|outer_position": { value: { x: 150, y: 75 } },
        "plugin:window|scale_factor": { value: 1.25 },
    };
    await withBar({ label: LABEL, replies, storage: { "qv.bars": '["bar-old"]' } }, async (bar) => {
        await bar.page.click("#plus");
        await bar.waitForCalls(CREATE, 1);
        const [{ options }] = await bar.callsOf(CREATE);
        assert.ok(isBarLabel(options.label), options.label);
        assert.deepEqual(options, { label: options.label, ...BAR_WINDOW_OPTIONS, x: 156, y: 104 });
        assert.deepEqual(await bar.callsOf("plugin:window|outer_position"), [{ label: LABEL }]);
        assert.deepEqual(await bar.callsOf("plugin:window|scale_factor"), [{ label: LABEL }]);
        assert.equal(await storedBars(bar), JSON.stringify(["bar-old", options.label]));
        assert.ok((await bar.evaluate(() => window.__standIn.windows())).includes(options.label));

        await advance(bar, 699);
        assert.equal(await count(bar, SAVE), 0);
        await advance(bar, 1);
        assert.deepEqual(await bar.callsOf(SAVE), [{ flags: 3 }]);
        assert.ok(!(await bar.hint()).startsWith("새 창 오류"));
    });
});

test("a new bar that cannot be opened shows its hint; a label already remembered stays for the next start", async () => {
    const cases = [
        {
            name: "the window cannot be made",
            replies: { [CREATE]: { error: "window creation failed" } },
            hint: "새 창 오류: window creation failed",
            remembered: 2,
        },
        {
            name: "the position cannot be read",
            replies: { "plugin:window|outer_position": { error: "no such window" } },
            hint: "새 창 오류: no such window",
            remembered: 1,
        },
    ];
    for (const { name, replies, hint, remembered } of cases) {
        await withBar({ label: LABEL, replies, storage: { "qv.bars": '["bar-old"]' } }, async (bar) => {
            await bar.page.click("#plus");
            await bar.waitFor((text) => document.getElementById("hint").textContent === text, hint);
            const stored = JSON.parse(await storedBars(bar));
            assert.equal(stored.length, remembered, name);
            assert.equal(stored[0], "bar-old");
            assert.ok(stored.every(isBarLabel), name);
            await advance(bar, 1000);
            assert.equal(await count(bar, SAVE), 0, name);
        });
    }
});

test("a bar's own close button: a further bar forgets itself, main leaves the list alone", async () => {
    const cases = [
        { label: LABEL, stored: JSON.stringify(["bar-a", LABEL, LABEL, "bar-c"]), after: JSON.stringify(["bar-a", "bar-c"]) },
        { label: "main", stored: JSON.stringify(["bar-a", "bar-c"]), after: JSON.stringify(["bar-a", "bar-c"]) },
    ];
    for (const { label, stored, after: expected } of cases) {
        await withBar({ label, storage: { "qv.bars": stored } }, async (bar) => {
            await bar.page.click("#close");
            await bar.waitForCalls("plugin:window|close", 1);
            assert.deepEqual(await bar.callsOf("plugin:window|close"), [{ label }]);
            assert.equal(await storedBars(bar), expected, label);
            assert.ok(!(await bar.evaluate(() => window.__standIn.windows())).includes(label));
        });
    }
});

test("page-wide failures are logged and stop nothing; the heartbeat dates the page", async () => {
    const replies = {
        set_no_activate: { error: "no native window" },
        "plugin:window|minimize": { error: "cannot minimise" },
    };
    await withBar({ label: LABEL, replies }, async (bar) => {
        assert.ok((await bar.logLines()).includes(`ERROR [${LABEL}] set_no_activate call failed: no native window`));

        await bar.evaluate(() => {
            const script = document.createElement("script");
            script.textContent = 'throw new Error("boom");';
            document.body.append(script);
            Promise.reject("lost reply");
        });
        await bar.settle();
        await bar.page.click("#min");
        await bar.waitFor(() => window.__standIn.callsOf("log_event").some((args) => args.msg.includes("cannot minimise")));
        const errors = (await bar.logLines()).filter((line) => line.startsWith("ERROR") && !line.includes("set_no_activate"));
        assert.equal(errors.length, 3, errors.join("\n"));
        assert.match(errors[0], new RegExp(`^ERROR \\[${LABEL}\\] js error: Uncaught Error: boom @ .*:\\d+:\\d+$`));
        assert.deepEqual(errors.slice(1).sort(), [
            `ERROR [${LABEL}] unhandledrejection: cannot minimise`,
            `ERROR [${LABEL}] unhandledrejection: lost reply`,
        ]);
        // the engine reported them as well; they are this test's own
        assert.equal(bar.errors.length, 3);
        bar.errors.length = 0;

        await bar.nextPoll();
        const heartbeats = async () => (await bar.logLines()).filter((line) => line === `DEBUG [${LABEL}] heartbeat`).length;
        await advance(bar, 60000 - 1200 - 1);
        assert.equal(await heartbeats(), 0);
        await advance(bar, 1);
        assert.equal(await heartbeats(), 1);
    });
});
