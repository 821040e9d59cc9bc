// The settings page's edits of the registered list.
import { test } from "node:test";
import assert from "node:assert/strict";

import {
    manualEntry,
    newId,
    parseList,
    removeRows,
    toggleRow,
    updateRow,
    withNewRow,
} from "../../../src/settings/registered-rows.js";

// A scripted random source: the fractions in turn.
function randomOf(...fractions) {
    let next = 0;
    return () => fractions[next++];
}

test("the cache reads as a list, and as an empty one when it holds no JSON array", () => {
    const cases = [
        [null, []],
        ["", []],
        ["not json", []],
        ["{\"id\":\"u1\"}", []],
        ["42", []],
        ["[]", []],
        ['[{"id":"u1","name":"A","match":"a.exe","enabled":true}]', [{ id: "u1", name: "A", match: "a.exe", enabled: true }]],
    ];
    for (const [text, expected] of cases) assert.deepEqual(parseList(text), expected, String(text));
});

test("a new id is u and at most seven base-36 digits of the random fraction", () => {
    const cases = [
        [0.5, "ui"],
        [0.25, "u9"],
        [0, "u"],
        [1 / 36 ** 3, "u001"],
    ];
    for (const [fraction, expected] of cases) assert.equal(newId([], () => fraction), expected, String(fraction));
    for (let i = 0; i < 200; i++) assert.match(newId(), /^u[0-9a-z]{0,7}$/);
    const long = newId([], () => 0.123456789);
    assert.equal(long, "u" + (0.123456789).toString(36).slice(2, 9));
    assert.equal(long.length, 8);
});

test("an id that is taken is drawn again", () => {
    assert.equal(newId(["ui", "u9"], randomOf(0.5, 0.25, 0.75)), "ur");
    const list = [{ id: "ui", name: "A", match: "a.exe", enabled: true }];
    const grown = withNewRow(list, { name: "B", match: "b.exe" }, randomOf(0.5, 0.25));
    assert.deepEqual(grown.map((row) => row.id), ["ui", "u9"]);
});

test("a new row has id, name, match and enabled, in that order, behind the others", () => {
    const list = [{ id: "def0", name: "VS Code", match: "Code.exe", enabled: true }];
    const grown = withNewRow(list, { name: "Code", match: "Code.exe" }, () => 0.5);
    assert.equal(JSON.stringify(grown.at(-1)), '{"id":"ui","name":"Code","match":"Code.exe","enabled":true}');
    assert.deepEqual(grown[0], list[0]);
    assert.equal(list.length, 1, "the list given is left alone");
});

test("the manual entry is trimmed and refused when either field is blank", () => {
    const cases = [
        ["  Visual Studio Code ", "\tCode.exe  ", { name: "Visual Studio Code", match: "Code.exe" }],
        ["Notepad", "notepad.exe", { name: "Notepad", match: "notepad.exe" }],
        ["", "Code.exe", null],
        ["Code", "", null],
        ["   ", "Code.exe", null],
        ["Code", " \t ", null],
        ["", "", null],
    ];
    for (const [name, match, expected] of cases) {
        assert.deepEqual(manualEntry(name, match), expected, JSON.stringify([name, match]));
    }
});

test("toggle flips the row of that id; only false counts as off", () => {
    const list = [
        { id: "a", name: "A", match: "a", enabled: true },
        { id: "b", name: "B", match: "b", enabled: false },
        { id: "c", name: "C", match: "c" },
    ];
    const cases = [
        ["a", [false, false, undefined]],
        ["b", [true, true, undefined]],
        ["c", [true, false, false]],
        ["missing", [true, false, undefined]],
    ];
    for (const [id, expected] of cases) {
        assert.deepEqual(toggleRow(list, id).map((row) => row.enabled), expected, id);
    }
    assert.equal(JSON.stringify(toggleRow(list, "c")[2]), '{"id":"c","name":"C","match":"c","enabled":false}');
    assert.equal(list[0].enabled, true, "the list given is left alone");
});

test("update sets fields on the first row of that id and keeps the fields' order", () => {
    const list = [
        { id: "a", name: "A", match: "a", enabled: true, sizeMode: "keep" },
        { id: "a", name: "A2", match: "a2", enabled: true },
        { id: "b", name: "B", match: "b", enabled: true },
    ];
    const updated = updateRow(list, "a", { closeAction: "minimize", sizeMode: "fill" });
    assert.equal(
        JSON.stringify(updated[0]),
        '{"id":"a","name":"A","match":"a","enabled":true,"sizeMode":"fill","closeAction":"minimize"}',
    );
    assert.deepEqual(updated.slice(1), list.slice(1));
    assert.deepEqual(updateRow(list, "zz", { align: "right" }), list);
    assert.equal(list[0].sizeMode, "keep", "the list given is left alone");
});

test("remove takes out every row of that id and nothing else", () => {
    const list = [
        { id: "a", name: "A", match: "a" },
        { id: "b", name: "B", match: "b" },
        { id: "a", name: "A again", match: "a" },
        "not a row",
    ];
    const cases = [
        ["a", [{ id: "b", name: "B", match: "b" }, "not a row"]],
        ["b", [list[0], list[2], "not a row"]],
        ["none", list],
    ];
    for (const [id, expected] of cases) assert.deepEqual(removeRows(list, id), expected, id);
});
