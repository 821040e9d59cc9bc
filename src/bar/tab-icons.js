// The program icons of the tabs: one request per executable path for the life of the page.

import { isNonEmptyText } from "../shared/non-empty-text.js";

// `onIcon` runs when an icon has arrived, to draw it.
export function createTabIcons({ api, onIcon }) {
    const iconCache = new Map();
    const iconPending = new Set();

    // A path without an icon is not asked again; a failed request is, at the next draw.
    function ensureIcon(path) {
        if (!path || iconCache.has(path) || iconPending.has(path)) return;
        iconPending.add(path);
        api.invoke("get_icon", { path }).then(
            (answer) => {
                iconCache.set(path, isNonEmptyText(answer) ? answer : null);
                iconPending.delete(path);
                onIcon();
            },
            () => {
                iconPending.delete(path);
            },
        );
    }

    function iconUrl(path) {
        return iconCache.get(path);
    }

    return { ensureIcon, iconUrl };
}
