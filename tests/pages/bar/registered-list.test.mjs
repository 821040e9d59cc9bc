// The bar's registered list: the built-in default, its cache text, hydration and matching.
import { test } from "node:test";
import assert from "node:assert/strict";

import { MODE_REGISTERED } from "../../../src/bar/mode.js";
import {
    createRegisteredList,
    DEFAULT_REG,
    DEFAULT_REG_TEXT,
    hydrationPlan,
    parseRegistered,
    registrationFor,
} from "../../../src/bar/registered-list.js";
import { buildTabs } from "../../../src/bar/tab-list.js";

const VS_CODE = { id: "def0", name: "VS Code", match: "Code.exe", enabled: true };

test("the built-in list is the eleven rows in order, compact, with id, name, match, enabled", () => {
    const rows = [
        ["VS Code", "Code.exe"],
        ["Cursor", "Cursor.exe"],
        ["Antigravity", "antigravity"],
        ["Codex", "codex"],
        ["Windsurf", "windsurf"],
        ["Visual Studio", "devenv.exe"],
        ["IntelliJ", "idea64.exe"],
        ["HoneyView", "Honeyview.exe"],
        ["Notepad", "notepad.exe"],
        ["Edge", "msedge.exe"],
        ["Chrome", "chrome.exe"],
    ];
    const expected =
        "[" +
        rows.map(([name, match], i) => `{"id":"def${i}","name":"${name}","match":"${match}","enabled":true}`).join(",") +
        "]";
    assert.equal(DEFAULT_REG_TEXT, expected);
    assert.deepEqual(parseRegistered(DEFAULT_REG_TEXT), DEFAULT_REG);
});

test("matching takes the first enabled row whose match the process name contains, ignoring case", () => {
    const disabled = { id: "a", name: "Off", match: "code.exe", enabled: false };
    const later = { id: "b", name: "Later", match: "CODE" };
    const empty = { id: "c", name: "Empty", match: "" };
    const missing = { id: "d", name: "Missing" };
    const numeric = { id: "e", name: "Numeric", match: 7 };
    const cases = [
        ["Code.exe", [VS_CODE], VS_CODE],
        ["code.exe", [VS_CODE], VS_CODE],
        ["VSCODE.EXE", [VS_CODE], VS_CODE],
        ["Code.exe.bak", [VS_CODE], VS_CODE],
        ["Cod.exe", [VS_CODE], null],
        ["Code.exe", [disabled, later], later],
        ["Code.exe", [later, VS_CODE], later],
        ["anything.exe", [empty, missing], null],
        ["Code.exe", [null, "text", 3, VS_CODE], VS_CODE],
        ["app7.exe", [numeric], numeric],
        ["", [VS_CODE], null],
        [undefined, [later], null],
        ["Code.exe", [], null],
        ["Code.exe", null, null],
    ];
    for (const [process, list, expected] of cases) {
        assert.equal(registrationFor(process, list), expected, `${process} in ${JSON.stringify(list)}`);
    }
});

test("hydration copies a non-empty file into the cache, otherwise fills the file", () => {
    const cached = '[{"id":"u1","name":"Mine","match":"mine.exe"}]';
    const cases = [
        // file, cache, expected cache, expected file write
        ["", null, DEFAULT_REG_TEXT, DEFAULT_REG_TEXT],
        ["", "", DEFAULT_REG_TEXT, DEFAULT_REG_TEXT],
        ["", cached, cached, cached],
        ["", "{not json", DEFAULT_REG_TEXT, DEFAULT_REG_TEXT],
        ["", '{"id":"x"}', DEFAULT_REG_TEXT, DEFAULT_REG_TEXT],
        ["[]", cached, "[]", null],
        [cached, null, cached, null],
        ["{broken", cached, "{broken", null],
        [null, cached, cached, cached],
    ];
    for (const [file, cache, expectedCache, expectedWrite] of cases) {
        assert.deepEqual(
            hydrationPlan(file, cache),
            { cache: expectedCache, writeFile: expectedWrite },
            `file ${file} cache ${cache}`,
        );
    }
});

test("a file holding [] leaves no tabs and the defaults do not come back", () => {
    const plan = hydrationPlan("[]", DEFAULT_REG_TEXT);
    const list = parseRegistered(plan.cache);
    assert.deepEqual(list, []);
    const windows = [{ hwnd: 1, title: "x.txt - Notepad", pid: 4, process: "notepad.exe", path: "C:\\n.exe" }];
    assert.equal(buildTabs(windows, MODE_REGISTERED, list).size, 0);
    assert.equal(buildTabs(windows, MODE_REGISTERED, DEFAULT_REG).size, 1);
});

test("an unusable cache text reads as no list", () => {
    const cases = [
        [null, null],
        ["", null],
        ["{", null],
        ['{"a":1}', null],
        ["42", null],
        ["[]", []],
        ['[{"id":"x"}]', [{ id: "x" }]],
    ];
    for (const [text, expected] of cases) assert.deepEqual(parseRegistered(text), expected, String(text));
});

test("the cache's text is read as a list once per change of it, however often the bar asks", () => {
    const values = new Map([["qv.registered", JSON.stringify([VS_CODE])]]);
    const storage = { getItem: (key) => values.get(key) ?? null, setItem: (key, value) => values.set(key, value) };
    const { loadRegistered } = createRegisteredList({ api: {}, storage, logEvent: () => {} });
    const first = loadRegistered();
    assert.deepEqual(first, [VS_CODE]);
    assert.equal(loadRegistered(), first, "the same text, the list already read");

    const pad = { id: "u1", name: "Pad", match: "notepad.exe" };
    values.set("qv.registered", JSON.stringify([pad]));
    assert.deepEqual(loadRegistered(), [pad]);
    values.set("qv.registered", "{broken");
    assert.equal(loadRegistered(), DEFAULT_REG);
    assert.equal(values.get("qv.registered"), DEFAULT_REG_TEXT);
    assert.equal(loadRegistered(), loadRegistered());
});

test("matching reads a list's rows once, and answers a process it has matched before from that", () => {
    let reads = 0;
    const counted = (name, match) => ({
        id: name,
        name,
        get match() {
            reads += 1;
            return match;
        },
    });
    const list = [counted("Pad", "notepad.exe"), counted("Code", "code.exe")];
    assert.equal(registrationFor("Code.exe", list).name, "Code");
    const readOnce = reads;
    for (const process of ["Code.exe", "code.exe", "notepad.exe", "other.exe", "Notepad.exe"]) registrationFor(process, list);
    assert.equal(reads, readOnce);
    assert.equal(registrationFor("NOTEPAD.EXE", list).name, "Pad");
    assert.equal(registrationFor("other.exe", list), null);
    assert.equal(registrationFor("Code.exe", [counted("Later", "code")]).name, "Later", "another list, read anew");
});
