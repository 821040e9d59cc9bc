// The update page's entry script: it starts the page once the shell's page API is present. The page's
// parts live in update/, where any of them can be imported without starting anything.

import { createUpdatePage } from "./update/page.js";

if (typeof window !== "undefined" && window.__NIVOLET__) {
    const page = createUpdatePage(window.__NIVOLET__, document);
    if (document.readyState === "loading") {
        document.addEventListener("DOMContentLoaded", () => page.start(), { once: true });
    } else {
        page.start();
    }
}
