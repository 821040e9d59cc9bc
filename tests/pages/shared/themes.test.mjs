// The theme table and the label hash that picks a random theme.
import { test } from "node:test";
import assert from "node:assert/strict";

import { THEMES, fnv1a32, hashIdx, themeById, themeIndexOfHash } from "../../../src/shared/themes.js";

// An independent FNV-1a, on BigInt, to check the 32-bit arithmetic of the page's version.
function referenceFnv1a(text) {
    let state = 2166136261n;
    for (let i = 0; i < text.length; i++) {
        state ^= BigInt(text.charCodeAt(i));
        state = (state * 16777619n) % 2n ** 32n;
    }
    return Number(state);
}

// The theme table as designed, copied by hand: id, name, bar, hi, line, wc, txt, muted, active.
const DESIGNED_THEMES = [
    ["slate", "Slate", "#2b2f3a", "#343a48", "#3a3f4b", "#4c8bf5", "#eef1f7", "#9aa3b2", "#1e2430"],
    ["graphite", "Graphite", "#26282d", "#32353c", "#3c3f47", "#8d99ad", "#eef1f7", "#9aa3b2", "#1a1c20"],
    ["midnight", "Midnight", "#1f2740", "#2a3357", "#36426c", "#6f8eff", "#eef1f7", "#9aa3b2", "#161d33"],
    ["forest", "Forest", "#1f2b26", "#2a3d35", "#344b40", "#3ecf8e", "#eef1f7", "#9aa3b2", "#16201c"],
    ["violet", "Violet", "#272240", "#342c58", "#3f3569", "#b06cf0", "#eef1f7", "#9aa3b2", "#1d1933"],
    ["rose", "Rose", "#2e2127", "#402d35", "#523944", "#f5736f", "#eef1f7", "#9aa3b2", "#221820"],
    ["amber", "Amber", "#2c2820", "#3c372a", "#4d4636", "#f0a73c", "#eef1f7", "#9aa3b2", "#211d16"],
    ["teal", "Teal", "#1d2b2c", "#283f40", "#324f50", "#25c0d6", "#eef1f7", "#9aa3b2", "#142021"],
    ["mocha", "Mocha", "#2a2521", "#39332d", "#483f37", "#d8a26a", "#eef1f7", "#9aa3b2", "#1f1b17"],
    ["paper", "Paper", "#eef1f6", "#e1e6ee", "#cfd6e1", "#4c8bf5", "#1c2330", "#5b6675", "#ffffff"],
    ["sky", "Sky", "#e8f0fb", "#d7e5f7", "#c2d6ee", "#2f6fe0", "#16263d", "#54657d", "#ffffff"],
    ["sand", "Sand", "#f4efe6", "#ebe2d2", "#ddd2bd", "#bf7f2e", "#2e2820", "#6b6253", "#fffdf8"],
    ["snow", "Snow", "#f6f8fb", "#eaeef4", "#d7dde7", "#3b7bf0", "#1b2230", "#5f6a7a", "#ffffff"],
    ["mint", "Mint", "#e9f5ee", "#d8ecdf", "#c4ddcd", "#1fa765", "#17291f", "#54705f", "#ffffff"],
    ["blush", "Blush", "#fbecef", "#f4dbe1", "#e9c6ce", "#df4f6c", "#381e25", "#7c5860", "#fff8fa"],
    ["lavender", "Lavender", "#f0ecfa", "#e3daf4", "#d3c7ea", "#875bef", "#261e39", "#635879", "#ffffff"],
    ["cream", "Cream", "#f8f4e6", "#efe8d0", "#e2d7b6", "#c2941f", "#2d2916", "#6a6244", "#fffef4"],
    ["frost", "Frost", "#e6f3f6", "#d4e9ee", "#bfdbe2", "#1f9bb5", "#15292e", "#517079", "#ffffff"],
];

const FIELDS = ["id", "name", "bar", "hi", "line", "wc", "txt", "muted", "active"];

test("the table holds the designed themes, value for value and in order", () => {
    assert.deepEqual(
        THEMES.map((theme) => FIELDS.map((field) => theme[field])),
        DESIGNED_THEMES,
    );
});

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
