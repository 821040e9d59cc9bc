// The pages' web-storage keys. Every page of the program shares one storage area, so the bar pages and the
// settings page read and write the same keys.

export const KEY_REGISTERED = "qv.registered";
export const KEY_MODE = "qv.mode";
export const KEY_THEME = "qv.theme";
export const KEY_THEME_MODE = "qv.themeMode";
export const KEY_WEIGHT = "qv.weight";
export const KEY_BARS = "qv.bars";
