// What the pages share: their web-storage keys, the tab-label weight, the program's own executable, how a
// failure reads and how the registered list is cached.

export const KEY_REGISTERED = "qv.registered";
export const KEY_THEME = "qv.theme";
export const KEY_THEME_MODE = "qv.themeMode";
export const KEY_WEIGHT = "qv.weight";

const DEFAULT_WEIGHT = "500";

// The stored tab-label weight, or 500 when absent or empty.
export function tabWeight(stored) {
    return typeof stored === "string" && stored !== "" ? stored : DEFAULT_WEIGHT;
}

// The program's own executable as the back end reports it: app.exe or nivolet.exe, in any letter case.
export function isOwnProcess(process) {
    return /^(app|nivolet)\.exe$/i.test(String(process ?? ""));
}

export function errorText(error) {
    if (typeof error === "string") return error;
    if (error && typeof error.message === "string") return error.message;
    return String(error);
}

// Web storage has a quota: a registered list too large for it stays uncached, which is reported to
// `onError` instead of stopping the page; the file remains the store of record.
export function cacheRegistered(storage, text, onError) {
    try {
        storage.setItem(KEY_REGISTERED, text);
    } catch (error) {
        onError(`registered list not cached: ${errorText(error)}`);
    }
}
