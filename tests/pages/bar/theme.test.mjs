// The bar's theme and its CSS variables.
import { test } from "node:test";
import assert from "node:assert/strict";

import { currentTheme, themeVariables } from "../../../src/bar/theme.js";
import { THEMES, hashIdx, themeById } from "../../../src/shared/themes.js";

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
