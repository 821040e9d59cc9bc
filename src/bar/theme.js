// The bar's colours and tab weight: the chosen theme, or in the random mode one picked by the window's label.

import { isNonEmptyText } from "../shared/non-empty-text.js";
import { KEY_THEME, KEY_THEME_MODE, KEY_WEIGHT } from "../shared/storage-keys.js";
import { tabWeight } from "../shared/tab-weight.js";
import { THEMES, hashIdx, themeById } from "../shared/themes.js";

export function currentTheme(themeMode, themeId, label) {
    if (themeMode === "random") return THEMES[hashIdx(label)];
    return themeById(isNonEmptyText(themeId) ? themeId : THEMES[0].id);
}

export function themeVariables(theme, weight) {
    return [
        ["--bar", theme.bar],
        ["--bar-hi", theme.hi],
        ["--line", theme.line],
        ["--wc", theme.wc],
        ["--txt", theme.txt],
        ["--muted", theme.muted],
        ["--active", theme.active],
        ["--tab-weight", tabWeight(weight)],
    ];
}

// Run at start and at every poll, so a change made in the settings window shows within one poll.
export function createThemeApplier({ doc, storage, label }) {
    return function applyTheme() {
        const theme = currentTheme(storage.getItem(KEY_THEME_MODE), storage.getItem(KEY_THEME), label);
        const root = doc.documentElement.style;
        for (const [name, value] of themeVariables(theme, storage.getItem(KEY_WEIGHT))) {
            if (root.getPropertyValue(name) !== value) root.setProperty(name, value);
        }
    };
}
