// The bar theme: the swatches, the random-theme box, and the settings window's own colours.

import { KEY_THEME, KEY_THEME_MODE } from "../shared/storage-keys.js";
import { THEMES, themeById } from "../shared/themes.js";

export const THEME_MODE_SINGLE = "single";
export const THEME_MODE_RANDOM = "random";

export function themeModeOf(stored) {
    return stored === THEME_MODE_RANDOM ? THEME_MODE_RANDOM : THEME_MODE_SINGLE;
}

export function storedThemeId(stored) {
    return typeof stored === "string" && stored !== "" ? stored : THEMES[0].id;
}

// The settings window always shows the single chosen theme, also while the bars pick theirs at random.
export function settingsThemeVariables(theme) {
    return [
        ["--bg", theme.bar],
        ["--panel", theme.hi],
        ["--line", theme.line],
        ["--accent", theme.wc],
        ["--txt", theme.txt],
        ["--muted", theme.muted],
        ["--input", theme.active],
    ];
}

export function createThemePicker({ doc, storage, themes, randomTheme, element }) {
    function applySettingsTheme() {
        const theme = themeById(storedThemeId(storage.getItem(KEY_THEME)));
        const root = doc.documentElement.style;
        for (const [name, value] of settingsThemeVariables(theme)) root.setProperty(name, value);
    }

    function renderThemes() {
        const mode = themeModeOf(storage.getItem(KEY_THEME_MODE));
        const current = storedThemeId(storage.getItem(KEY_THEME));
        themes.replaceChildren();
        for (const theme of THEMES) {
            const selected = mode === THEME_MODE_SINGLE && theme.id === current;
            const swatch = element("div", selected ? "theme sel" : "theme");
            swatch.title = theme.name;
            swatch.dataset.theme = theme.id;
            const chip = element("span", "chip");
            chip.style.background = theme.bar;
            chip.style.borderColor = theme.line;
            const dot = element("span", "dot");
            dot.style.background = theme.wc;
            chip.append(dot);
            swatch.append(chip, element("span", "tn", theme.name));
            swatch.addEventListener("click", () => pickTheme(theme.id));
            themes.append(swatch);
        }
        randomTheme.checked = mode === THEME_MODE_RANDOM;
    }

    function pickTheme(id) {
        storage.setItem(KEY_THEME, id);
        storage.setItem(KEY_THEME_MODE, THEME_MODE_SINGLE);
        randomTheme.checked = false;
        renderThemes();
        applySettingsTheme();
    }

    function onRandomTheme() {
        storage.setItem(KEY_THEME_MODE, randomTheme.checked ? THEME_MODE_RANDOM : THEME_MODE_SINGLE);
        renderThemes();
    }

    return { applySettingsTheme, renderThemes, onRandomTheme };
}
