// The bar page's entry script: it starts the page once the shell's page API is present. The page's parts
// live in bar/, where any of them can be imported without starting anything.

import { startBarPage } from "./bar/start-up.js";

// The start-up sequence runs in a task of its own once the document has loaded, so that its first calls,
// storage reads and handlers do not hold back the bar's load.
if (typeof window !== "undefined" && window.__NIVOLET__) {
    const start = () => setTimeout(() => startBarPage(window.__NIVOLET__));
    if (document.readyState === "complete") {
        start();
    } else {
        window.addEventListener("load", start, { once: true });
    }
}
