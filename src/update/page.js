// The update page: a few seconds after the program starts it asks for an update, and shows the offer only
// when one is complete; otherwise its window closes without ever being shown.

import { errorText } from "../shared/error-text.js";
import { TEXT, isCompleteOffer, noOfferLine, notesOf, shownValue, versionLabel } from "./offer.js";

export const CHECK_DELAY_MS = 3000;

export function createUpdatePage(api, doc, setTimer = (fn, ms) => setTimeout(fn, ms)) {
    let offer = null;
    const element = (id) => doc.getElementById(id);
    const windowCall = (command, args = {}) => api.invoke(`plugin:window|${command}`, { label: api.label, ...args });

    function ulog(level, message) {
        try {
            Promise.resolve(api.invoke("log_event", { level, msg: `[update] ${message}` })).catch(() => {});
        } catch {
            // logging never stops the page
        }
    }

    function closeWindow() {
        return windowCall("close").catch(() => {});
    }

    async function showWindow() {
        try {
            await windowCall("center");
            await windowCall("show");
            await windowCall("unminimize");
            await windowCall("set_always_on_top", { value: true });
            await windowCall("set_focus");
        } catch (error) {
            ulog("ERROR", `show failed: ${errorText(error)}`);
            return;
        }
        let visible = null;
        try {
            visible = await windowCall("is_visible");
        } catch {
            visible = null;
        }
        ulog("INFO", `update dialog show done, isVisible=${shownValue(visible)}`);
    }

    async function init() {
        let info;
        try {
            info = await api.invoke("check_update");
        } catch (error) {
            ulog("ERROR", `check_update threw: ${errorText(error)}`);
            await closeWindow();
            return;
        }
        if (!isCompleteOffer(info)) {
            ulog("INFO", noOfferLine(info));
            await closeWindow();
            return;
        }
        offer = info;
        element("ver").textContent = versionLabel(info);
        element("notes").textContent = notesOf(info);
        if (info.mandatory === true) element("later").hidden = true;
        ulog("INFO", `showing update dialog for v${shownValue(info.version)}`);
        await showWindow();
    }

    function setBusy(busy) {
        element("install").disabled = busy;
        element("later").disabled = busy;
    }

    async function doInstall() {
        if (!offer) return;
        setBusy(true);
        element("status").textContent = TEXT.installing;
        try {
            await api.invoke("download_install", { url: offer.download_url, sha256: offer.sha256 });
        } catch (error) {
            element("status").textContent = TEXT.failed + errorText(error);
            setBusy(false);
        }
    }

    function start() {
        element("install").addEventListener("click", () => doInstall());
        element("later").addEventListener("click", () => closeWindow());
        setTimer(() => init(), CHECK_DELAY_MS);
    }

    return { start, init, doInstall };
}
