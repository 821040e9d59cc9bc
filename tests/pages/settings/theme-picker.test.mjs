// The settings page's theme keys and its own colours.
import { test } from "node:test";
import assert from "node:assert/strict";

import { settingsThemeVariables, storedThemeId, themeModeOf } from "../../../src/settings/theme-picker.js";
import { tabWeight } from "../../../src/shared/tab-weight.js";
import { THEMES } from "../../../src/shared/themes.js";

test("theme keys fall back to single, slate and weight 500", () => {
    assert.deepEqual(["random", "single", "", null, "Random"].map(themeModeOf), ["random", "single", "single", "single", "single"]);
    assert.deepEqual(["rose", "", null].map(storedThemeId), ["rose", "slate", "slate"]);
    assert.deepEqual(["700", "", null].map(tabWeight), ["700", "500", "500"]);
});

test("the settings window maps a theme's colours onto its own variables", () => {
    const rose = THEMES.find((theme) => theme.id === "rose");
    assert.deepEqual(settingsThemeVariables(rose), [
        ["--bg", "#2e2127"],
        ["--panel", "#402d35"],
        ["--line", "#523944"],
        ["--accent", "#f5736f"],
        ["--txt", "#eef1f7"],
        ["--muted", "#9aa3b2"],
        ["--input", "#221820"],
    ]);
});
