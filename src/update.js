// The update page: a few seconds after the program starts it asks for an update, and shows the offer only
// when one is complete; otherwise its window closes without ever being shown. The pure rules are exported
// so that they load without a page; the page itself starts only when the page API exists.

import { errorText } from "./page-shared.js";

export const CHECK_DELAY_MS = 3000;

export const TEXT = Object.freeze({
    headingBefore: "새 버전 ",
    headingAfter: " 이 있습니다",
    noNotes: "(변경점 정보가 없습니다)",
    installing: "다운로드·무결성 검증 중… (완료되면 설치 후 자동 재시작)",
    failed: "업데이트 실패: ",
});

// A value as the log line writes it: "undefined" for an absent field, "null" for null.
export function shownValue(value) {
    if (value === undefined) return "undefined";
    if (value === null) return "null";
    return String(value);
}

function field(info, name) {
    return info === null || info === undefined ? null : info[name];
}

// The address and the digest go to the installer as texts; a value of any other kind cannot install.
function isNonEmptyText(value) {
    return typeof value === "string" && value !== "";
}

// Only the value true offers an update, and only with an address and a digest to install it by.
export function isCompleteOffer(info) {
    return (
        info !== null &&
        typeof info === "object" &&
        info.update_available === true &&
        isNonEmptyText(info.download_url) &&
        isNonEmptyText(info.sha256)
    );
}

export function noOfferLine(info) {
    return (
        `no update shown (available=${shownValue(field(info, "update_available"))}` +
        ` version=${shownValue(field(info, "version"))}` +
        ` hasUrl=${isNonEmptyText(field(info, "download_url"))}` +
        ` hasSha=${isNonEmptyText(field(info, "sha256"))})`
    );
}

export function versionLabel(info) {
    return info.version ? `v${info.version}` : "v?";
}

export function notesOf(info) {
    return info.notes ? String(info.notes) : TEXT.noNotes;
}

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

if (typeof window !== "undefined" && window.__NIVOLET__) {
    const page = createUpdatePage(window.__NIVOLET__, document);
    if (document.readyState === "loading") {
        document.addEventListener("DOMContentLoaded", () => page.start(), { once: true });
    } else {
        page.start();
    }
}
