import { test } from "node:test";
import assert from "node:assert/strict";

import { THEMES, themeById, hashIdx, fnv1a32, themeIndexOfHash } from "../../src/themes.js";
import { currentTheme, themeVariables } from "../../src/main.js";

// An independent FNV-1a, on BigInt, to check the 32-bit arithmetic of the page's version.
function referenceFnv1a(text) {
    let state = 2166136261n;
    for (let i = 0; i < text.length; i++) {
        state ^= BigInt(text.charCodeAt(i));
        state = (state * 16777619n) % 2n ** 32n;
    }
    return Number(state);
}

test("the table holds 18 themes of nine colour fields, nine dark then nine light", () => {
    assert.equal(THEMES.length, 18);
    const ids = new Set();
    for (const theme of THEMES) {
        assert.deepEqual(Object.keys(theme), ["id", "name", "bar", "hi", "line", "wc", "txt", "muted", "active"]);
        for (const field of ["bar", "hi", "line", "wc", "txt", "muted", "active"]) {
            assert.match(theme[field], /^#[0-9a-f]{6}$/, `${theme.id}.${field}`);
        }
        ids.add(theme.id);
    }
    assert.equal(ids.size, 18);
    assert.deepEqual(
        [THEMES[0].id, THEMES[8].id, THEMES[9].id, THEMES[17].id],
        ["slate", "mocha", "paper", "frost"],
    );
    // dark themes have light text, light themes dark text
    const brightness = (hex) => parseInt(hex.slice(1, 3), 16) + parseInt(hex.slice(3, 5), 16) + parseInt(hex.slice(5), 16);
    THEMES.forEach((theme, index) => {
        assert.equal(brightness(theme.txt) > brightness(theme.bar), index < 9, theme.id);
    });
});

test("themeById finds a theme by id and falls back to slate", () => {
    const cases = [
        ["sky", "sky"],
        ["frost", "frost"],
        ["Sky", "slate"],
        ["", "slate"],
        [undefined, "slate"],
        ["no-such-theme", "slate"],
    ];
    for (const [id, expected] of cases) assert.equal(themeById(id).id, expected, String(id));
});

test("the label hash is FNV-1a over UTF-16 code units", () => {
    for (const text of ["main", "bar-k2x9", "bar-0", "bar-zzzzzz", "설정", "\u{1F600}", "a"]) {
        assert.equal(fnv1a32(text), referenceFnv1a(text), text);
    }
});

test("the label hash picks the theme index", () => {
    assert.equal(hashIdx("main"), 10);
    assert.equal(THEMES[hashIdx("main")].id, "sky");
    // nothing mixed in: the unsigned offset basis, 2166136261 mod 18
    assert.equal(hashIdx(""), 7);
    for (const label of ["bar-k2x9", "bar-0", "bar-abcdef"]) {
        const signed = referenceFnv1a(label) | 0;
        assert.equal(hashIdx(label), Math.abs(signed) % 18, label);
    }
});

test("the final hash state is read as signed, the least value without overflow", () => {
    const cases = [
        [0x80000000, 2], // 2^31 mod 18
        [0xffffffff, 1], // -1
        [0x7fffffff, 2147483647 % 18],
        [0x00000000, 0],
        [0xfffffff0, 16], // -16
    ];
    for (const [state, expected] of cases) assert.equal(themeIndexOfHash(state), expected, state.toString(16));
});

test("the bar's theme follows the theme mode, the chosen id and the label", () => {
    const cases = [
        // themeMode, theme, label, expected
        [null, null, "main", "slate"],
        ["", "", "main", "slate"],
        ["single", "mint", "main", "mint"],
        [null, "mint", "main", "mint"],
        ["single", "nope", "main", "slate"],
        ["random", "mint", "main", "sky"],
        ["random", null, "bar-k2x9", THEMES[hashIdx("bar-k2x9")].id],
        ["Random", "mint", "main", "mint"],
    ];
    for (const [mode, id, label, expected] of cases) {
        assert.equal(currentTheme(mode, id, label).id, expected, `${mode}/${id}/${label}`);
    }
});

test("theme variables carry the colours and the tab weight, 500 when unset", () => {
    const sky = themeById("sky");
    const variables = new Map(themeVariables(sky, "700"));
    assert.deepEqual(
        [...variables.keys()],
        ["--bar", "--bar-hi", "--line", "--wc", "--txt", "--muted", "--active", "--tab-weight"],
    );
    assert.equal(variables.get("--bar"), sky.bar);
    assert.equal(variables.get("--bar-hi"), sky.hi);
    assert.equal(variables.get("--active"), sky.active);
    assert.equal(variables.get("--tab-weight"), "700");
    for (const weight of [null, undefined, ""]) {
        assert.equal(new Map(themeVariables(sky, weight)).get("--tab-weight"), "500");
    }
});
