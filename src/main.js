// The bar page's entry script: it starts the page once the shell's page API is present. The page's parts
// live in bar/, where any of them can be imported without starting anything.

import { startBarPage } from "./bar/start-up.js";

if (typeof window !== "undefined" && window.__NIVOLET__) {
    if (document.readyState === "loading") {
        document.addEventListener("DOMContentLoaded", () => startBarPage(window.__NIVOLET__), { once: true });
    } else {
        startBarPage(window.__NIVOLET__);
    }
}
