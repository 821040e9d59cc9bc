// The pages as a person sees them in the engine that shows them: element screenshots of the real program's
// controls, taken through WebDriver, measured pixel by pixel. A picture of each page is kept for review in
// the folder NIVOLET_ARTEFACTS names (build/linux/artefacts/screenshots/ under CTest).
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { mkdir, writeFile } from "node:fs/promises";
import path from "node:path";
import { after, before, test } from "node:test";

import { THEMES } from "../../src/shared/themes.js";
import { findShownWindows, makeHome, startDriven, until, writeRegistered, xdotool } from "./support/program.mjs";
import { decodePng } from "./support/png.mjs";
import { crop, distance, inner, otherInks, parseHex, shareOf, textOnBox } from "./support/pixels.mjs";
import { startWindowManager } from "./support/window-manager.mjs";
import { xClients } from "./support/x-clients.mjs";

const artefacts = process.env.NIVOLET_ARTEFACTS;
if (!artefacts) throw new Error("NIVOLET_ARTEFACTS names the folder for the pages' screenshots");

// Text a person reads at a glance: the large-text contrast floor of the accessibility guidelines.
const READABLE = 3;
// The bar's buttons are single glyphs of one-pixel lines ("─", "▢") that land between two rows of pixels
// and never show their full ink; they must still stand out from the bar.
const GLYPH_VISIBLE = 2;
// The border and the antialiased rounded corners of a control lie within this many pixels of its edge.
const EDGE = 3;
// A list box keeps its arrow in the right end of this width.
const ARROW_ROOM = 24;
// A checked box is filled with the accent: at least this share of its inside shows it.
const CHECKED_FILL = 0.4;
// Colours this close (Euclidean, in RGB) are one colour to the eye.
const SAME_INK = 24;

// Two registered programs: xlogo, which runs and keeps its own size (so its alignment list is not dimmed),
// and one that is not running.
const REGISTERED = [
    { id: "ulook01", name: "X Logo", match: "xlogo", enabled: true, sizeMode: "keep", align: "center" },
    { id: "ulook02", name: "Code", match: "Code.exe", enabled: true },
];
const ROW = "#list .reg:first-child";
// More rows than the programs panel shows at once, so that the list scrolls.
const LONG_LIST = Array.from({ length: 30 }, (_, i) => ({ id: `ulong${i}`, name: `Program ${i}`, match: `program${i}.exe` }));
// A press this far inside a control's right edge: where a scroll bar lying over the list would take it.
const RIGHT_EDGE_IN = 2;
const ROW_LISTS = { "✕ 동작": `${ROW} .opt.act select`, "크기": `${ROW} .opt.size select`, "정렬": `${ROW} .opt.align select` };
const BAR_BUTTONS = ["#dockL", "#dockT", "#dockR", "#minothers", "#mode", "#gear", "#plus", "#min", "#max", "#close"];

let home;
let manager;
let logo;
let app;

before(async () => {
    home = await makeHome();
    await writeRegistered(home, REGISTERED);
    await mkdir(artefacts, { recursive: true });
    manager = await startWindowManager(home.env);
    logo = spawn("xlogo", [], { env: home.env, stdio: "ignore" });
    app = await startDriven(home);
    await openSettingsFromBar();
});
after(async () => {
    await app?.quit();
    logo?.kill();
    await manager?.stop();
    await home?.remove();
});

const themeOf = (id) => THEMES.find((theme) => theme.id === id);

async function openSettingsFromBar(rows = REGISTERED.length) {
    await app.wd.switchTo(await app.handle("main"));
    await app.wd.click("#gear");
    await inSettings();
    await until(() => app.wd.execute(`return document.querySelectorAll("#list .reg").length === ${rows};`),
        "the registered rows in the settings window");
}

// The file holds `list`, and the settings window, hidden and shown again from the bar, draws it.
async function showRegistered(list) {
    await inSettings();
    await app.wd.evaluate(`await window.__NIVOLET__.invoke("set_registered", { data: args[0] });
        await window.__NIVOLET__.invoke("plugin:window|hide", { label: "settings" });`, [JSON.stringify(list)]);
    await openSettingsFromBar(list.length);
}

const inSettings = async () => app.wd.switchTo(await app.handle("settings"));

async function picture(selector) {
    return decodePng(await app.wd.elementScreenshot(selector));
}

async function keep(name, png) {
    await writeFile(path.join(artefacts, name), png);
}

async function showTab(panel) {
    await app.wd.click(`.tabstrip .tab[data-panel="${panel}"]`);
    await until(() => app.wd.execute(`return !document.getElementById("${panel}").hidden;`), `the panel ${panel}`);
}

// Picks the theme with its swatch, as a person does, and waits until the window wears it.
async function pickSettingsTheme(theme) {
    await showTab("panel-options");
    // Scrolled to the middle of the panel first: the engine's own scrolling may leave it under the edge.
    const swatch = `.theme[data-theme="${theme.id}"]`;
    await app.wd.execute(`document.querySelector('${swatch}').scrollIntoView({ block: "center" });`);
    await app.wd.click(swatch);
    await until(() => app.wd.execute(
        `return getComputedStyle(document.documentElement).getPropertyValue("--bg").trim() === "${theme.bar}";`),
    `the settings window in ${theme.id}`);
}

// A list box: its text against its box, inside its border and left of its arrow.
async function listBox(selector) {
    return textOnBox(crop(await picture(selector), { left: EDGE, top: EDGE, right: ARROW_ROOM, bottom: EDGE }));
}

function describe(boxes) {
    return boxes.map((b) => `${b.where}: text ${b.text} on ${b.box}, contrast ${b.contrast.toFixed(2)}`).join("\n");
}

test("every list box of the settings window shows its text readably on the page's own colours, in every theme", async () => {
    await inSettings();
    const seen = [];
    for (const theme of THEMES) {
        await pickSettingsTheme(theme);
        seen.push({ theme, where: `${theme.id} 탭 글자 굵기`, ...(await listBox("#weight")) });
        await showTab("panel-programs");
        for (const [label, selector] of Object.entries(ROW_LISTS)) {
            seen.push({ theme, where: `${theme.id} ${label}`, ...(await listBox(selector)) });
        }
        if (theme.id === "slate" || theme.id === "paper") {
            await keep(`settings-programs-${theme.id}.png`, await app.wd.elementScreenshot("body"));
        }
    }
    const unreadable = seen.filter((box) => box.contrast < READABLE);
    assert.equal(unreadable.length, 0, describe(unreadable));
    const offPage = seen.filter((box) => distance(parseHex(box.box), parseHex(box.theme.active)) > SAME_INK);
    assert.equal(offPage.length, 0, `not filled with the theme's input colour:\n${describe(offPage)}`);
});

test("a checked box of the options tab shows the accent, an unchecked one the page's input colour", async () => {
    await inSettings();
    await showTab("panel-options");
    await app.wd.click("#autostart");
    await until(() => app.wd.execute(`return document.getElementById("autostart").checked;`), "the box checked");
    const wrong = [];
    for (const theme of THEMES) {
        await pickSettingsTheme(theme);
        const checked = inner(await picture("#autostart"), 1);
        const accent = shareOf(checked, parseHex(theme.wc));
        if (accent < CHECKED_FILL) wrong.push(`${theme.id}: checked box shows its accent ${theme.wc} on ${(accent * 100).toFixed(0)}%`);
        const unchecked = textOnBox(inner(await picture("#randomTheme"), 2));
        if (distance(parseHex(unchecked.box), parseHex(theme.active)) > SAME_INK) {
            wrong.push(`${theme.id}: unchecked box is ${unchecked.box}, not the input colour ${theme.active}`);
        }
        if (theme.id === "slate" || theme.id === "paper") {
            await app.wd.execute(`document.getElementById("panel-options").scrollTop = 0;`);
            await keep(`settings-options-${theme.id}.png`, await app.wd.elementScreenshot("body"));
        }
    }
    assert.deepEqual(wrong, []);
});

test("the delete mark of a registered row is a picture of more than one colour, not an empty box", async () => {
    await inSettings();
    for (const theme of [themeOf("slate"), themeOf("paper")]) {
        await pickSettingsTheme(theme);
        await showTab("panel-programs");
        const png = await app.wd.elementScreenshot(`${ROW} .del`);
        await keep(`delete-mark-${theme.id}.png`, png);
        const inks = otherInks(decodePng(png), parseHex(theme.hi), parseHex(theme.muted));
        assert.ok(inks.length >= 2, `${theme.id}: besides the text colour the mark shows ${JSON.stringify(inks)}`);
    }
});

test("with a list longer than its panel, a row's switch and delete mark take a press at their right edge", async () => {
    await pickSettingsTheme(themeOf("slate"));
    await showTab("panel-programs");
    await showRegistered(LONG_LIST);
    try {
        const [window] = await until(async () => {
            const shown = await findShownWindows("Nivolet 설정");
            return shown.length === 1 && shown.map(Number);
        }, "the settings window");
        const origin = xClients(home.env).geometry(window);
        assert.ok(await app.wd.execute(`const list = document.getElementById("list");
            return list.scrollHeight > list.clientHeight;`), "the list scrolls");
        await keep("settings-long-list.png", await app.wd.elementScreenshot("body"));

        const rowIs = (match, state) => app.wd.execute(`const row = [...document.querySelectorAll("#list .reg")]
            .find((node) => node.querySelector(".mt code").textContent === arguments[0]);
            return row ? row.className : "gone";`, [match]).then((now) => now === state);
        // A user presses the pointer a little inside the control's right edge, the row scrolled to `block`.
        const pressRightEdge = async (match, control, block) => {
            const point = await app.wd.execute(`const [match, control, block, inset] = arguments;
                const row = [...document.querySelectorAll("#list .reg")]
                    .find((node) => node.querySelector(".mt code").textContent === match);
                row.scrollIntoView({ block });
                const box = row.querySelector(control).getBoundingClientRect();
                return { x: box.right - inset, y: box.top + box.height / 2 };`, [match, control, block, RIGHT_EDGE_IN]);
            await xdotool("mousemove", String(Math.round(origin.x + point.x)), String(Math.round(origin.y + point.y)),
                "click", "1");
        };
        for (const [index, block] of [[0, "start"], [14, "center"], [29, "end"]]) {
            const { match } = LONG_LIST[index];
            await pressRightEdge(match, ".switch", block);
            await until(() => rowIs(match, "reg off"), `the switch of row ${index} turned off`);
            await pressRightEdge(match, ".del", block);
            await until(() => rowIs(match, "gone"), `row ${index} deleted`);
        }
    } finally {
        await showRegistered(REGISTERED);
    }
});

// Waits until the bar wears `theme` (it takes the pick up at its next poll).
async function barIn(theme) {
    await app.wd.switchTo(await app.handle("main"));
    await until(() => app.wd.execute(
        `return document.documentElement.style.getPropertyValue("--bar") === "${theme.bar}";`), `the bar in ${theme.id}`);
}

for (const id of ["paper", "midnight"]) {
    test(`the bar's tabs and buttons read clearly in the theme ${id}`, async () => {
        const theme = themeOf(id);
        await inSettings();
        await pickSettingsTheme(theme);
        await barIn(theme);
        await until(() => app.wd.execute(`return document.querySelector("#tabs .tab .lbl") !== null;`), "the tab of xlogo");
        await keep(`bar-${id}.png`, await app.wd.elementScreenshot(".tabbar"));

        const label = textOnBox(await picture("#tabs .tab .lbl"));
        assert.ok(label.contrast >= READABLE, `tab label ${JSON.stringify(label)}`);
        assert.ok(distance(parseHex(label.box), parseHex(theme.hi)) <= SAME_INK, `tab background ${label.box}`);
        for (const button of BAR_BUTTONS) {
            const seen = textOnBox(await picture(button));
            assert.ok(seen.contrast >= GLYPH_VISIBLE, `${button}: ${JSON.stringify(seen)}`);
            assert.ok(distance(parseHex(seen.box), parseHex(theme.bar)) <= SAME_INK, `${button} background ${seen.box}`);
            // Drawn in the page's own colour, not as a coloured picture of some other font.
            const ink = (await app.wd.execute(`return document.querySelector("${button}").matches(":hover");`))
                ? theme.txt : theme.muted;
            const inks = otherInks(await picture(button), parseHex(theme.bar), parseHex(ink));
            assert.deepEqual(inks, [], `${button} drawn in other inks than ${ink}`);
        }
    });
}

// The update page with a recording back end that offers an update, in a frame of the update window's size
// inside the settings window; the engine draws it as it draws the update window.
const OFFER = {
    update_available: true,
    version: "0.2.0",
    download_url: "https://downloads.test/Nivolet-0.2.0.msi",
    sha256: "ab".repeat(32),
    notes: "새 기능\n- 탭 바 테마 18종\n- 설정 창의 목록 상자를 읽기 쉽게",
};

function recordingUpdateBackEnd(offer) {
    const calls = [];
    window.__NIVOLET__ = Object.freeze({
        label: "update",
        calls,
        invoke(command) {
            calls.push(command);
            if (command === "check_update") return Promise.resolve(offer);
            if (command === "plugin:window|is_visible") return Promise.resolve(true);
            return Promise.resolve(null);
        },
    });
}

async function openUpdateOffer() {
    await inSettings();
    await app.wd.evaluate(`
        const page = await (await fetch("/update.html")).text();
        const backEnd = "<script>(" + args[0] + ")(" + JSON.stringify(args[1]) + ");</scr" + "ipt>";
        const frame = document.createElement("iframe");
        frame.id = "updateFrame";
        frame.style.cssText = "position: fixed; left: 0; top: 0; width: 480px; height: 460px; border: 0; z-index: 10;";
        frame.srcdoc = page.replace("<head>", "<head>" + backEnd);
        // Scripts sent into the frame before its own document has replaced the first blank one fail.
        const loaded = new Promise((resolve) => frame.addEventListener("load", resolve, { once: true }));
        document.body.append(frame);
        await loaded;`, [recordingUpdateBackEnd.toString(), OFFER]);
    await app.wd.switchToFrame("#updateFrame");
    await until(() => app.wd.execute(`return document.getElementById("ver").textContent === "v0.2.0";`), "the offer shown");
    const asked = await app.wd.execute("return window.__NIVOLET__.calls;");
    assert.ok(asked.includes("check_update") && asked.includes("plugin:window|show"), JSON.stringify(asked));
}

test("the update page in its offer state shows its heading, notes and buttons readably", async () => {
    await openUpdateOffer();
    try {
        for (const button of ["#later", "#install"]) {
            const seen = textOnBox(inner(await picture(button), EDGE));
            assert.ok(seen.contrast >= READABLE, `${button}: ${JSON.stringify(seen)}`);
        }
        const install = textOnBox(inner(await picture("#install"), EDGE));
        assert.ok(distance(parseHex(install.box), parseHex("#4c8bf5")) <= SAME_INK, `install button ${install.box}`);
        const notes = textOnBox(inner(await picture("#notes"), EDGE));
        assert.ok(notes.contrast >= READABLE, `notes ${JSON.stringify(notes)}`);
        assert.ok(distance(parseHex(notes.box), parseHex("#23262e")) <= SAME_INK, `notes box ${notes.box}`);
        const version = textOnBox(await picture("#ver"));
        assert.ok(distance(parseHex(version.text), parseHex("#4c8bf5")) <= SAME_INK, `version drawn in ${version.text}`);
    } finally {
        await app.wd.switchToTop();
    }
    await keep("update-offer.png", await app.wd.elementScreenshot("#updateFrame"));
    await app.wd.execute(`document.getElementById("updateFrame").remove();`);
});
