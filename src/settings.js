// The settings page's entry script: it starts the page once the shell's page API is present. The page's
// parts live in settings/, where any of them can be imported without starting anything.

import { listenQuietly } from "./shared/quiet-calls.js";
import { createSettingsPage } from "./settings/page.js";

if (typeof window !== "undefined" && window.__NIVOLET__) {
    const api = window.__NIVOLET__;
    const page = createSettingsPage(api, document, window.localStorage);
    // The window lives as long as the program: a close request only hides it.
    listenQuietly(api, "window:close-requested", () => page.hideWindow());
    listenQuietly(api, "window:focus-changed", (gained) => page.onFocusChanged(gained));
    if (document.readyState === "loading") {
        document.addEventListener("DOMContentLoaded", () => page.start(), { once: true });
    } else {
        page.start();
    }
}
