// The start-up sequence of every bar page. In "main" the buttons work at once, while polling, dragging,
// following after moves and the reservation check wait for the warm-up gate.

import { errorText } from "../shared/error-text.js";
import { listenQuietly } from "../shared/quiet-calls.js";
import { createBarPage } from "./page.js";
import { POLL_INTERVAL_MS } from "./poll.js";
import { MAIN_LABEL } from "./shell-windows.js";

export const MAIN_SAVE_INTERVAL_MS = 4000;
export const HEARTBEAT_MS = 60000;
export const RESERVE_CHECKS_MS = Object.freeze([800, 2500]);

export async function startBarPage(api) {
    const page = createBarPage(api, document, window.localStorage);
    const isMain = page.WIN_LABEL === MAIN_LABEL;

    document.addEventListener("contextmenu", (event) => event.preventDefault());
    page.logEvent("INFO", "bar ready");
    window.addEventListener("error", (event) =>
        page.logEvent("ERROR", `js error: ${event.message} @ ${event.filename}:${event.lineno}:${event.colno}`),
    );
    window.addEventListener("unhandledrejection", (event) =>
        page.logEvent("ERROR", `unhandledrejection: ${errorText(event.reason)}`),
    );
    // the last heartbeat in the log dates a freeze
    setInterval(() => page.logEvent("DEBUG", "heartbeat"), HEARTBEAT_MS);
    page.setNoActivate();
    listenQuietly(api, "window:focus-changed", page.onFocusChanged);

    page.applyTheme();
    page.updateModeBtn();
    const buttons = [
        ["minothers", () => page.minimizeOthers()],
        ["dockL", () => page.dockSide("left")],
        ["dockT", () => page.dockSide("full")],
        ["dockR", () => page.dockSide("right")],
        ["mode", () => page.onModeClick()],
        ["gear", () => page.openSettings()],
        ["plus", () => page.openNewBar()],
        ["min", () => page.minimizeBar()],
        ["max", () => page.toggleMaximize()],
        ["close", () => page.closeBar()],
    ];
    for (const [id, action] of buttons) document.getElementById(id).addEventListener("click", action);

    if (isMain) {
        await page.runWarmupGate();
        page.restoreSession();
    }

    page.strip.addEventListener("wheel", page.onStripWheel, { passive: false });
    listenQuietly(api, "window:moved", () => page.onMoved());
    listenQuietly(api, "window:resized", () => page.onResizeEvent());

    page.barStrip.addEventListener("pointerdown", page.onDragPress);
    page.barStrip.addEventListener("lostpointercapture", page.endDrag);
    window.addEventListener("pointermove", page.onDragMove);
    window.addEventListener("pointerup", page.onDragRelease);
    window.addEventListener("pointercancel", page.onDragRelease);
    window.addEventListener("blur", page.endDrag);
    document.addEventListener("pointerup", page.onPointerRelease);

    await page.hydrateRegistered();
    listenQuietly(api, "registered-changed", () => page.refreshRegistered());
    if (isMain) listenQuietly(api, "tray-new-bar", () => page.openNewBar());

    page.poll();
    setInterval(page.poll, POLL_INTERVAL_MS);
    if (isMain) setInterval(page.saveStateNow, MAIN_SAVE_INTERVAL_MS);
    for (const delay of RESERVE_CHECKS_MS) setTimeout(page.reserveIfDocked, delay);
}
