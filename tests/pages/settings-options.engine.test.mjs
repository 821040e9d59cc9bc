// The settings page in a real engine: the window, the other options, themes, links and log lines.
import { test } from "node:test";
import assert from "node:assert/strict";

import { MAKER_SITE } from "../../src/settings/footer.js";
import { THEMES } from "../../src/shared/themes.js";
import { settingsPerFile } from "./support/settings-page.mjs";

const { use: withSettings, open: openSettings } = settingsPerFile();

const OPTIONS_TAB = ".tabstrip .tab:nth-child(2)";
const ADMIN_HINT_START =
    "관리자 권한으로 실행된 프로그램(예: 관리자로 띄운 팟플레이어)의 창은 일반 권한 Nivolet이 배치·닫기를 할 수 없습니다(Windows 보안). 체크하면 다음 실행부터 자동으로 관리자 권한으로 뜹니다(실행 때마다 UAC 동의 필요). 지금 바로 적용하려면 아래 버튼을 누르세요.";

function checkbox(settings, id) {
    return settings.evaluate((name) => {
        const box = document.getElementById(name);
        return { checked: box.checked, disabled: box.disabled };
    }, id);
}

test("a close request hides the window and keeps the page; so does the close button", async () => {
    await withSettings({}, async (settings) => {
        assert.equal(await settings.evaluate(() => window.__standIn.listenerCount("window:close-requested")), 1);
        await settings.click(OPTIONS_TAB);
        await settings.evaluate(() => {
            window.__kept = true;
        });
        await settings.emit("window:close-requested");
        await settings.settle();
        assert.deepEqual(await settings.callsOf("plugin:window|hide"), [{ label: "settings" }]);
        await settings.click("#close");
        await settings.settle();
        assert.deepEqual(await settings.callsOf("plugin:window|hide"), [{ label: "settings" }, { label: "settings" }]);
        const commands = await settings.commands();
        assert.ok(!commands.some((name) => /^plugin:window\|(close|destroy)$/.test(name)), commands.join(", "));
        assert.equal(await settings.evaluate(() => window.__kept), true);
        assert.equal(await settings.evaluate(() => document.getElementById("panel-options").hidden), false);
    });
});

test("the two tabs show one panel each, the programs first", async () => {
    await withSettings({}, async (settings) => {
        const shown = () =>
            settings.evaluate(() => ({
                programs: !document.getElementById("panel-programs").hidden,
                options: !document.getElementById("panel-options").hidden,
                selected: [...document.querySelectorAll(".tabstrip .tab.sel")].map((tab) => tab.textContent),
                visible: ["panel-programs", "panel-options"].filter(
                    (id) => document.getElementById(id).getBoundingClientRect().height > 0,
                ),
            }));
        assert.deepEqual(await shown(), { programs: true, options: false, selected: ["등록 프로그램"], visible: ["panel-programs"] });
        await settings.click(OPTIONS_TAB);
        assert.deepEqual(await shown(), { programs: false, options: true, selected: ["기타 설정"], visible: ["panel-options"] });
        await settings.click(".tabstrip .tab:nth-child(1)");
        assert.deepEqual(await shown(), { programs: true, options: false, selected: ["등록 프로그램"], visible: ["panel-programs"] });
    });
});

test("the start-with-Windows box shows the service's state, or is disabled with the reason", async () => {
    const cases = [
        { reply: { value: true }, box: { checked: true, disabled: false }, hint: "" },
        { reply: { value: false }, box: { checked: false, disabled: false }, hint: "" },
        {
            reply: { error: "no autostart entry folder" },
            box: { checked: false, disabled: true },
            hint: "자동 실행 상태를 읽을 수 없습니다: no autostart entry folder",
        },
    ];
    for (const { reply, box, hint } of cases) {
        await withSettings({ replies: { "plugin:autostart|is_enabled": reply } }, async (settings) => {
            assert.deepEqual(await checkbox(settings, "autostart"), box);
            assert.equal(await settings.text("autostartHint"), hint);
        });
    }
});

test("changing start with Windows calls the service and tells the outcome", async () => {
    const cases = [
        { from: false, replies: {}, command: "plugin:autostart|enable", hint: "등록됨 — 다음 부팅부터 자동 실행됩니다.", after: true },
        { from: true, replies: {}, command: "plugin:autostart|disable", hint: "해제됨.", after: false },
        {
            from: false,
            replies: { "plugin:autostart|enable": { error: "cannot write entry" } },
            command: "plugin:autostart|enable",
            hint: "변경 실패: cannot write entry",
            after: false,
        },
        {
            from: true,
            replies: { "plugin:autostart|disable": { error: "cannot remove entry" } },
            command: "plugin:autostart|disable",
            hint: "변경 실패: cannot remove entry",
            after: true,
        },
    ];
    for (const { from, replies, command, hint, after } of cases) {
        const all = { "plugin:autostart|is_enabled": { value: from }, ...replies };
        await withSettings({ replies: all }, async (settings) => {
            await settings.click(OPTIONS_TAB);
            await settings.click("#autostart");
            await settings.waitFor((text) => document.getElementById("autostartHint").textContent === text, hint);
            assert.deepEqual(await settings.callsOf(command), [{}]);
            assert.deepEqual(await checkbox(settings, "autostart"), { checked: after, disabled: false });
            const reads = (await settings.callsOf("plugin:autostart|is_enabled")).length;
            assert.equal(reads, "error" in (replies[command] ?? {}) ? 2 : 1, "a failed change reads the state back");
        });
    }
});

test("always run as administrator shows the stored flag and tells the outcome of a change", async () => {
    const cases = [
        { status: false, set: { value: null }, hint: "설정됨 — 다음 실행부터 자동으로 관리자 권한으로 뜹니다(실행 때마다 UAC 동의). 지금 적용하려면 아래 버튼.", after: true },
        { status: true, set: { value: null }, hint: "해제됨 — 일반 권한으로 실행됩니다.", after: false },
        { status: false, set: { error: "Access is denied. (os error 5)" }, hint: "변경 실패: Access is denied. (os error 5)", after: false },
    ];
    for (const { status, set, hint, after } of cases) {
        const replies = { run_as_admin_status: { value: status }, set_run_as_admin: set };
        await withSettings({ replies }, async (settings) => {
            assert.equal(await settings.text("runAdminHint"), ADMIN_HINT_START);
            assert.equal(await settings.evaluate(() => document.querySelector("#runAdminHint b").textContent), "다음 실행부터 자동으로 관리자 권한");
            assert.deepEqual(await checkbox(settings, "alwaysAdmin"), { checked: status, disabled: false });
            await settings.click(OPTIONS_TAB);
            await settings.click("#alwaysAdmin");
            await settings.waitFor((text) => document.getElementById("runAdminHint").textContent === text, hint);
            await settings.waitForCalls("run_as_admin_status", "error" in set ? 2 : 1);
            await settings.settle();
            assert.deepEqual(await settings.callsOf("set_run_as_admin"), [{ enabled: !status }]);
            assert.deepEqual(await checkbox(settings, "alwaysAdmin"), { checked: after, disabled: false });
        });
    }
});

test("relaunch as administrator asks nothing itself and shows a refusal", async () => {
    const refusal = "관리자 권한 실행이 취소되었습니다";
    await withSettings({ replies: { relaunch_as_admin: { error: refusal } } }, async (settings) => {
        const dialogs = [];
        settings.page.on("dialog", (dialog) => {
            dialogs.push(dialog.type());
            dialog.dismiss();
        });
        await settings.click(OPTIONS_TAB);
        await settings.click("#runAdmin");
        await settings.waitFor(
            (text) => document.getElementById("runAdminHint").textContent === text,
            `재실행이 취소되었거나 실패했습니다: ${refusal}`,
        );
        assert.deepEqual(await settings.callsOf("relaunch_as_admin"), [{}]);
        assert.deepEqual(dialogs, []);
    });
});

test("themes: 18 swatches in table order, the stored one selected, none in the random mode", async () => {
    const cases = [
        { storage: {}, selected: ["slate"], random: false },
        { storage: { "qv.theme": "mint" }, selected: ["mint"], random: false },
        { storage: { "qv.theme": "mint", "qv.themeMode": "random" }, selected: [], random: true },
        { storage: { "qv.theme": "no-such-theme" }, selected: [], random: false },
    ];
    for (const { storage, selected, random } of cases) {
        await withSettings({ storage }, async (settings) => {
            const drawn = await settings.evaluate(() =>
                [...document.querySelectorAll("#themes .theme")].map((swatch) => ({
                    id: swatch.dataset.theme,
                    name: swatch.querySelector(".tn").textContent,
                    title: swatch.title,
                    selected: swatch.classList.contains("sel"),
                })),
            );
            assert.deepEqual(drawn.map((swatch) => swatch.id), THEMES.map((theme) => theme.id));
            assert.deepEqual(drawn.map((swatch) => swatch.name), THEMES.map((theme) => theme.name));
            assert.deepEqual(drawn.map((swatch) => swatch.title), THEMES.map((theme) => theme.name));
            assert.deepEqual(drawn.filter((swatch) => swatch.selected).map((swatch) => swatch.id), selected);
            assert.equal((await checkbox(settings, "randomTheme")).checked, random);
        });
    }
});

test("a swatch shows its theme's colours; the selected one has an accent border; three columns", async () => {
    await withSettings({ storage: { "qv.theme": "rose" } }, async (settings) => {
        await settings.click(OPTIONS_TAB);
        const look = await settings.evaluate(() => {
            const swatches = [...document.querySelectorAll("#themes .theme")];
            const rose = swatches.find((swatch) => swatch.dataset.theme === "rose");
            const chip = rose.querySelector(".chip");
            const dot = rose.querySelector(".dot");
            const box = (node) => node.getBoundingClientRect();
            const chipStyle = getComputedStyle(chip);
            return {
                chip: [box(chip).width, box(chip).height],
                dot: [box(dot).width, box(dot).height],
                dotLowerLeft: box(dot).left - box(chip).left < box(chip).right - box(dot).right && box(dot).top - box(chip).top > box(chip).bottom - box(dot).bottom,
                fill: chipStyle.backgroundColor,
                border: chipStyle.borderTopColor,
                dotFill: getComputedStyle(dot).backgroundColor,
                selectedBorder: getComputedStyle(rose).borderTopColor,
                otherBorder: getComputedStyle(swatches[0]).borderTopColor,
                columns: new Set(swatches.map((swatch) => box(swatch).left)).size,
                accent: getComputedStyle(document.documentElement).getPropertyValue("--accent").trim(),
            };
        });
        assert.deepEqual(look.chip, [34, 22]);
        assert.deepEqual(look.dot, [10, 10]);
        assert.ok(look.dotLowerLeft, "the square sits at the lower left");
        assert.equal(look.fill, "rgb(46, 33, 39)");
        assert.equal(look.border, "rgb(82, 57, 68)");
        assert.equal(look.dotFill, "rgb(245, 115, 111)");
        assert.equal(look.accent, "#f5736f");
        assert.equal(look.selectedBorder, "rgb(245, 115, 111)");
        assert.notEqual(look.otherBorder, look.selectedBorder);
        assert.equal(look.columns, 3);
    });
});

test("picking a swatch stores it as the single theme and colours the window at once", async () => {
    await withSettings({ storage: { "qv.theme": "mint", "qv.themeMode": "random" } }, async (settings) => {
        const variables = () =>
            settings.evaluate(() => {
                const style = getComputedStyle(document.documentElement);
                return ["--bg", "--panel", "--line", "--accent", "--txt", "--muted", "--input"].map((name) =>
                    style.getPropertyValue(name).trim(),
                );
            });
        const mint = THEMES.find((theme) => theme.id === "mint");
        assert.deepEqual(await variables(), [mint.bar, mint.hi, mint.line, mint.wc, mint.txt, mint.muted, mint.active]);
        await settings.click(OPTIONS_TAB);
        await settings.click('#themes .theme[data-theme="violet"]');
        const violet = THEMES.find((theme) => theme.id === "violet");
        assert.deepEqual([await settings.stored("qv.theme"), await settings.stored("qv.themeMode")], ["violet", "single"]);
        assert.equal((await checkbox(settings, "randomTheme")).checked, false);
        assert.deepEqual(await settings.evaluate(() => [...document.querySelectorAll("#themes .theme.sel")].map((node) => node.dataset.theme)), ["violet"]);
        assert.deepEqual(await variables(), [violet.bar, violet.hi, violet.line, violet.wc, violet.txt, violet.muted, violet.active]);
        assert.equal(await settings.evaluate(() => getComputedStyle(document.body).backgroundColor), "rgb(39, 34, 64)");

        await settings.click("#randomTheme");
        assert.equal(await settings.stored("qv.themeMode"), "random");
        assert.equal(await settings.evaluate(() => document.querySelectorAll("#themes .theme.sel").length), 0);
        assert.deepEqual(await variables(), [violet.bar, violet.hi, violet.line, violet.wc, violet.txt, violet.muted, violet.active]);
        await settings.click("#randomTheme");
        assert.equal(await settings.stored("qv.themeMode"), "single");
        assert.deepEqual(await settings.evaluate(() => [...document.querySelectorAll("#themes .theme.sel")].map((node) => node.dataset.theme)), ["violet"]);
    });
});

test("the window starts in its own colours until a theme applies; with no keys it shows slate", async () => {
    await withSettings({}, async (settings) => {
        const css = await settings.evaluate(async () => {
            const text = await (await fetch("/settings.css")).text();
            return text.slice(text.indexOf(":root"), text.indexOf("}") + 1);
        });
        for (const colour of ["#1b1d23", "#2b2f3a", "#3a3f4b", "#4c8bf5", "#e7eaf0", "#9aa3b2", "#1b1e25"]) {
            assert.ok(css.includes(colour), colour);
        }
        assert.equal(await settings.evaluate(() => getComputedStyle(document.body).backgroundColor), "rgb(43, 47, 58)");
        assert.equal(await settings.evaluate(() => getComputedStyle(document.body).fontSize), "13px");
    });
});

test("the weight list shows the stored weight and stores a change", async () => {
    const cases = [
        [{}, "500"],
        [{ "qv.weight": "700" }, "700"],
    ];
    for (const [storage, shown] of cases) {
        await withSettings({ storage }, async (settings) => {
            const options = await settings.evaluate(() =>
                [...document.querySelectorAll("#weight option")].map((option) => [option.value, option.textContent]),
            );
            assert.deepEqual(options, [["400", "보통"], ["500", "약간 굵게"], ["600", "굵게"], ["700", "진하게"]]);
            assert.equal(await settings.page.inputValue("#weight"), shown);
            assert.equal(await settings.stored("qv.weight"), storage["qv.weight"] ?? null, "loading writes nothing");
            await settings.click(OPTIONS_TAB);
            await settings.page.selectOption("#weight", "400");
            assert.equal(await settings.stored("qv.weight"), "400");
        });
    }
});

test("the maker's links open in the default browser and the log link opens the log folder", async () => {
    await withSettings({}, async (settings) => {
        const url = settings.page.url();
        assert.equal(await settings.text("siteLink"), new URL(MAKER_SITE).hostname);
        for (const id of ["privacyLink2", "termsLink", "siteLink", "logsLink"]) await settings.click(`#${id}`);
        await settings.settle();
        assert.deepEqual(await settings.callsOf("plugin:opener|open_url"), [
            { url: `${MAKER_SITE}/privacy`, with: null },
            { url: `${MAKER_SITE}/terms`, with: null },
            { url: MAKER_SITE, with: null },
        ]);
        assert.deepEqual(await settings.callsOf("open_logs"), [{}]);
        assert.equal(settings.page.url(), url, "the page itself goes nowhere");
        assert.deepEqual(
            [await settings.text("termsLink"), await settings.text("privacyLink2"), await settings.text("logsLink")],
            ["이용약관", "개인정보처리방침", "진단 로그 폴더"],
        );
    });
});

test("failures of links and the log folder are ignored", async () => {
    const replies = { "plugin:opener|open_url": { error: "refused" }, open_logs: { error: "no folder" } };
    await withSettings({ replies }, async (settings) => {
        await settings.click("#siteLink");
        await settings.click("#logsLink");
        await settings.settle();
        assert.equal((await settings.callsOf("plugin:opener|open_url")).length, 1);
        assert.equal((await settings.callsOf("open_logs")).length, 1);
        assert.deepEqual(await settings.logLines(), []);
    });
});

test("script errors and unhandled rejections are logged with the page's prefix", async () => {
    const settings = await openSettings();
    try {
        // a script of its own address, so that the line names it
        const address = await settings.evaluate(() => {
            const script = document.createElement("script");
            script.src = URL.createObjectURL(new Blob(["\n\nthrow new Error('boom');"], { type: "text/javascript" }));
            document.head.append(script);
            return script.src;
        });
        await settings.waitForCalls("log_event", 1);
        await settings.page.addScriptTag({ content: "Promise.reject(new Error('nobody caught me'));" });
        await settings.page.addScriptTag({ content: "Promise.reject('plain reason');" });
        await settings.waitForCalls("log_event", 3);
        const calls = await settings.callsOf("log_event");
        assert.deepEqual(calls.map((args) => args.level), ["ERROR", "ERROR", "ERROR"]);
        assert.deepEqual(
            calls.map((args) => args.msg),
            [
                `[settings] js error: Uncaught Error: boom @ ${address}:3`,
                "[settings] unhandledrejection: nobody caught me",
                "[settings] unhandledrejection: plain reason",
            ],
        );
    } finally {
        await settings.close();
    }
});

test("the page's context menu is suppressed except over text fields", async () => {
    await withSettings({}, async (settings) => {
        const prevented = await settings.evaluate(() =>
            ["#list", ".tabstrip .tab", "#newName", "#newMatch", ".about"].map((selector) => {
                const event = new MouseEvent("contextmenu", { bubbles: true, cancelable: true });
                document.querySelector(selector).dispatchEvent(event);
                return event.defaultPrevented;
            }),
        );
        assert.deepEqual(prevented, [true, true, false, false, true]);
    });
});

test("in the smallest window the list keeps room of its own", async () => {
    const rows = Array.from({ length: 30 }, (_, i) => ({ id: `u${i}`, name: `Program ${i}`, match: `p${i}.exe` }));
    const windows = Array.from({ length: 60 }, (_, i) => ({ hwnd: i, title: "t", pid: i, process: `p-${i}.exe`, path: "" }));
    const replies = { get_registered: { value: JSON.stringify(rows) }, list_windows: { value: windows } };
    await withSettings({ replies }, async (settings) => {
        await settings.page.setViewportSize({ width: 520, height: 420 });
        const layout = await settings.evaluate(() => ({
            list: document.getElementById("list").getBoundingClientRect().height,
            picker: document.getElementById("picker").getBoundingClientRect().height,
            bodyHeight: document.body.scrollHeight,
        }));
        assert.ok(layout.list >= 100, `list ${layout.list}px`);
        assert.ok(layout.picker >= 36, `picker ${layout.picker}px`);
        assert.equal(layout.bodyHeight, 420);
    });
});

test("the column fills the window: the list scrolls, the picker stops at 150px, footer and about at the bottom", async () => {
    const rows = Array.from({ length: 30 }, (_, i) => ({ id: `u${i}`, name: `Program ${i}`, match: `p${i}.exe`, enabled: true }));
    const windows = Array.from({ length: 60 }, (_, i) => ({ hwnd: i, title: "t", pid: i, process: `program-${i}.exe`, path: "" }));
    await withSettings({ replies: { get_registered: { value: JSON.stringify(rows) }, list_windows: { value: windows } } }, async (settings) => {
        const layout = await settings.evaluate(() => {
            const box = (selector) => document.querySelector(selector).getBoundingClientRect();
            const list = document.getElementById("list");
            const picker = document.getElementById("picker");
            return {
                bodyHeight: document.body.scrollHeight,
                listScrolls: list.scrollHeight > list.clientHeight && getComputedStyle(list).overflowY === "auto",
                pickerHeight: box("#picker").height,
                pickerScrolls: picker.scrollHeight > picker.clientHeight,
                aboutBottom: box(".about").bottom,
                footerAboveAbout: box(".footer").bottom <= box(".about").top,
                closeRight: box("#close").right > box(".footer .hint").right,
            };
        });
        assert.equal(layout.bodyHeight, 640);
        assert.ok(layout.listScrolls, "the list scrolls");
        assert.equal(layout.pickerHeight, 150);
        assert.ok(layout.pickerScrolls, "the picker scrolls");
        assert.ok(layout.aboutBottom <= 640 && layout.aboutBottom > 600, String(layout.aboutBottom));
        assert.ok(layout.footerAboveAbout && layout.closeRight);
    });
});
