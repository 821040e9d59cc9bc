// The colour themes shared by the bar page and the settings page.

export const THEMES = Object.freeze(
    [
        // dark
        ["slate", "Slate", "#2b2f3a", "#343a48", "#3a3f4b", "#4c8bf5", "#eef1f7", "#9aa3b2", "#1e2430"],
        ["graphite", "Graphite", "#26282d", "#32353c", "#3c3f47", "#8d99ad", "#eef1f7", "#9aa3b2", "#1a1c20"],
        ["midnight", "Midnight", "#1f2740", "#2a3357", "#36426c", "#6f8eff", "#eef1f7", "#9aa3b2", "#161d33"],
        ["forest", "Forest", "#1f2b26", "#2a3d35", "#344b40", "#3ecf8e", "#eef1f7", "#9aa3b2", "#16201c"],
        ["violet", "Violet", "#272240", "#342c58", "#3f3569", "#b06cf0", "#eef1f7", "#9aa3b2", "#1d1933"],
        ["rose", "Rose", "#2e2127", "#402d35", "#523944", "#f5736f", "#eef1f7", "#9aa3b2", "#221820"],
        ["amber", "Amber", "#2c2820", "#3c372a", "#4d4636", "#f0a73c", "#eef1f7", "#9aa3b2", "#211d16"],
        ["teal", "Teal", "#1d2b2c", "#283f40", "#324f50", "#25c0d6", "#eef1f7", "#9aa3b2", "#142021"],
        ["mocha", "Mocha", "#2a2521", "#39332d", "#483f37", "#d8a26a", "#eef1f7", "#9aa3b2", "#1f1b17"],
        // light
        ["paper", "Paper", "#eef1f6", "#e1e6ee", "#cfd6e1", "#4c8bf5", "#1c2330", "#5b6675", "#ffffff"],
        ["sky", "Sky", "#e8f0fb", "#d7e5f7", "#c2d6ee", "#2f6fe0", "#16263d", "#54657d", "#ffffff"],
        ["sand", "Sand", "#f4efe6", "#ebe2d2", "#ddd2bd", "#bf7f2e", "#2e2820", "#6b6253", "#fffdf8"],
        ["snow", "Snow", "#f6f8fb", "#eaeef4", "#d7dde7", "#3b7bf0", "#1b2230", "#5f6a7a", "#ffffff"],
        ["mint", "Mint", "#e9f5ee", "#d8ecdf", "#c4ddcd", "#1fa765", "#17291f", "#54705f", "#ffffff"],
        ["blush", "Blush", "#fbecef", "#f4dbe1", "#e9c6ce", "#df4f6c", "#381e25", "#7c5860", "#fff8fa"],
        ["lavender", "Lavender", "#f0ecfa", "#e3daf4", "#d3c7ea", "#875bef", "#261e39", "#635879", "#ffffff"],
        ["cream", "Cream", "#f8f4e6", "#efe8d0", "#e2d7b6", "#c2941f", "#2d2916", "#6a6244", "#fffef4"],
        ["frost", "Frost", "#e6f3f6", "#d4e9ee", "#bfdbe2", "#1f9bb5", "#15292e", "#517079", "#ffffff"],
    ].map(([id, name, bar, hi, line, wc, txt, muted, active]) =>
        Object.freeze({ id, name, bar, hi, line, wc, txt, muted, active })),
);

const FNV_OFFSET_BASIS = 2166136261;
const FNV_PRIME = 16777619;

export function themeById(id) {
    return THEMES.find((theme) => theme.id === id) ?? THEMES[0];
}

// 32-bit FNV-1a over the UTF-16 code units, as an unsigned integer.
export function fnv1a32(text) {
    let state = FNV_OFFSET_BASIS;
    for (let i = 0; i < text.length; i++) {
        state = Math.imul(state ^ text.charCodeAt(i), FNV_PRIME) >>> 0;
    }
    return state;
}

// The hash is read as a signed integer only once something has been mixed in, so the empty text keeps the
// unsigned offset basis.
export function themeIndexOfHash(state, mixed = true) {
    const value = mixed ? Math.abs(state | 0) : state;
    return value % THEMES.length;
}

export function hashIdx(text) {
    const value = String(text ?? "");
    return themeIndexOfHash(fnv1a32(value), value.length > 0);
}
