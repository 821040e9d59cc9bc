// The bar page: which windows become tabs, how they are labelled and drawn, and what a tab does.
// The pure rules are exported so that they load without a page; the page itself starts only when the
// shell's page API is present.

import { THEMES, themeById, hashIdx } from "./themes.js";

export const KEY_REGISTERED = "qv.registered";
export const KEY_MODE = "qv.mode";
export const KEY_THEME = "qv.theme";
export const KEY_THEME_MODE = "qv.themeMode";
export const KEY_WEIGHT = "qv.weight";

export const POLL_INTERVAL_MS = 1200;
export const FOLLOW_DELAY_MS = 24;
export const DETACH_TOLERANCE_PX = 6;
const DEFAULT_WEIGHT = "500";

export const MODE_REGISTERED = "registered";
export const MODE_ALL = "all";

export const DEFAULT_OPTIONS = Object.freeze({ closeAction: "close", sizeMode: "fill", align: "left" });

export const DEFAULT_REG = Object.freeze(
    [
        ["VS Code", "Code.exe"],
        ["Cursor", "Cursor.exe"],
        ["Antigravity", "antigravity"],
        ["Codex", "codex"],
        ["Windsurf", "windsurf"],
        ["Visual Studio", "devenv.exe"],
        ["IntelliJ", "idea64.exe"],
        ["HoneyView", "Honeyview.exe"],
        ["Notepad", "notepad.exe"],
        ["Edge", "msedge.exe"],
        ["Chrome", "chrome.exe"],
    ].map(([name, match], index) => Object.freeze({ id: `def${index}`, name, match, enabled: true })),
);
export const DEFAULT_REG_TEXT = JSON.stringify(DEFAULT_REG);

export const HINT = Object.freeze({
    listFailed: "창 조회 오류: ",
    noWindowsAll: "표시할 창이 없습니다.",
    noWindowsRegistered: "등록된 프로그램의 실행 창이 없습니다. (≡ 버튼으로 전체 모드 전환 가능)",
    accessDenied: "⚠ 관리자 권한으로 실행된 창이라 제어 불가 — ⚙ 설정 → '관리자 권한으로 재실행'",
    attachFailed: "배치 오류: ",
    closeFailed: "닫기 오류: ",
    menuFailed: "메뉴 오류: ",
});

const LABEL_JOINER = " · ";
const TITLE_SEPARATOR = " - ";
const CLOSE_MARK_TOOLTIP = "이 프로그램 닫기";
const CLOSE_MARK_TEXT = "✕";

// ---- registered list -------------------------------------------------------------------------------

function isNonEmptyText(value) {
    return typeof value === "string" && value !== "";
}

// The registered list held in a text, or null when the text is no usable list (absent, empty, not JSON,
// or JSON that is not an array, which only hand editing can produce).
export function parseRegistered(text) {
    if (!isNonEmptyText(text)) return null;
    try {
        const value = JSON.parse(text);
        return Array.isArray(value) ? value : null;
    } catch {
        return null;
    }
}

// What start-up hydration does with the file's text and the cache's text: the text the cache is to hold,
// and the text to write to the file (null: leave the file alone). A cache that holds no usable list is not
// carried into the file, which is the store of record.
export function hydrationPlan(fileText, cachedText) {
    if (isNonEmptyText(fileText)) return { cache: fileText, writeFile: null };
    const text = parseRegistered(cachedText) ? cachedText : DEFAULT_REG_TEXT;
    return { cache: text, writeFile: text };
}

export function registrationFor(process, list) {
    const name = String(process ?? "").toLowerCase();
    if (!Array.isArray(list)) return null;
    for (const row of list) {
        if (!row || typeof row !== "object") continue;
        if (row.enabled === false) continue;
        if (row.match === undefined || row.match === null) continue;
        const match = String(row.match).toLowerCase();
        if (match !== "" && name.includes(match)) return row;
    }
    return null;
}

export function labelFor(registration, title) {
    const pieces = String(title ?? "")
        .split(TITLE_SEPARATOR)
        .map((piece) => piece.trim())
        .filter((piece) => piece !== "");
    let segment;
    if (pieces.length >= 2) segment = pieces[pieces.length - 2];
    else if (pieces.length === 1) segment = pieces[0];
    else segment = registration.name;
    return `${registration.name}${LABEL_JOINER}${segment}`;
}

export function labelAll(process, title) {
    const name = String(process ?? "").replace(/\.exe$/i, "");
    let segment = "";
    if (title !== undefined && title !== null) {
        const text = String(title);
        const trimmed = text.trim();
        const cut = trimmed.indexOf(TITLE_SEPARATOR);
        segment = cut === -1 ? trimmed : trimmed.slice(0, cut);
        if (segment === "") segment = text;
    }
    return `${name}${LABEL_JOINER}${segment}`;
}

// The program's own executable is app.exe or nivolet.exe, in any letter case.
export function isOwnWindow(win) {
    return /^(app|nivolet)\.exe$/i.test(String(win?.process ?? ""));
}

export function errorText(error) {
    if (typeof error === "string") return error;
    if (error && typeof error.message === "string") return error.message;
    return String(error);
}

export function isAccessDenied(error) {
    const text = errorText(error);
    return text.includes("0x80070005") || text.includes("거부") || text.includes("denied");
}

export function progOptionsFor(process, list) {
    const registration = registrationFor(process, list);
    const pick = (field) =>
        registration && isNonEmptyText(registration[field]) ? registration[field] : DEFAULT_OPTIONS[field];
    return { closeAction: pick("closeAction"), sizeMode: pick("sizeMode"), align: pick("align") };
}

// ---- detection mode ------------------------------------------------------------------------------------

export function modeOf(stored) {
    return stored === MODE_ALL ? MODE_ALL : MODE_REGISTERED;
}

export function nextMode(mode) {
    return mode === MODE_ALL ? MODE_REGISTERED : MODE_ALL;
}

export function modeButtonLook(mode) {
    return mode === MODE_ALL
        ? { text: "≡", all: true, title: "감지 모드: 전체 창 (클릭 → 등록만)" }
        : { text: "★", all: false, title: "감지 모드: 등록된 프로그램만 (클릭 → 전체)" };
}

// ---- tabs --------------------------------------------------------------------------------------------

// One poll's tabs, keyed by window handle in the order of the window list.
export function buildTabs(windows, mode, registered) {
    const tabs = new Map();
    for (const win of Array.isArray(windows) ? windows : []) {
        if (!win || isOwnWindow(win)) continue;
        const process = String(win.process ?? "");
        let label;
        if (mode === MODE_ALL) {
            label = labelAll(process, win.title);
        } else {
            const registration = registrationFor(process, registered);
            if (!registration) continue;
            label = labelFor(registration, win.title);
        }
        tabs.set(win.hwnd, { hwnd: win.hwnd, label, process, path: String(win.path ?? "") });
    }
    return tabs;
}

// Tabs that stay keep their places; new ones go to the end in list order.
export function mergeOrder(order, handles) {
    const present = new Set(handles);
    const kept = order.filter((hwnd) => present.has(hwnd));
    const known = new Set(kept);
    return kept.concat(handles.filter((hwnd) => !known.has(hwnd)));
}

export function tabClassName(hwnd, activeHwnd, attached) {
    if (hwnd !== activeHwnd) return "tab";
    return attached ? "tab active" : "tab active detached";
}

export function emptyHint(mode) {
    return mode === MODE_ALL ? HINT.noWindowsAll : HINT.noWindowsRegistered;
}

// ---- tab actions ---------------------------------------------------------------------------------------

export function isMoved(lastRect, rect) {
    return ["x", "y", "w", "h"].some((field) => Math.abs(rect[field] - lastRect[field]) > DETACH_TOLERANCE_PX);
}

const JUMP_RULES = [
    { names: ["chrome.exe"], items: [["새 창", "--new-window"], ["시크릿 창", "--incognito"]] },
    { names: ["msedge.exe"], items: [["새 창", "--new-window"], ["InPrivate 창", "--inprivate"]] },
    { names: ["code.exe", "cursor.exe"], items: [["새 창", "-n"]] },
];
const JUMP_FALLBACK = [["새 창 열기", ""]];

export function jumpItemsFor(process) {
    const name = String(process ?? "").toLowerCase();
    const rule = JUMP_RULES.find((candidate) => candidate.names.some((text) => name.includes(text)));
    const first = (rule ? rule.items : JUMP_FALLBACK).map(([label, args]) => ({ label, args }));
    return [...first, { sep: true, label: "" }, { label: "관리자 권한으로 실행", args: "", admin: true }];
}

// Answers can arrive out of order. An attach answer counts only when it belongs to the latest attach
// started: the newest click wins.
export function attachAnswerAccepted(state, ticket) {
    return ticket.attachCount === state.attachCount;
}

// A follow or rectangle answer counts only for the window that is still attached, and only when no attach
// started after it, so an answer about a window the user has left cannot move or detach the new one.
export function followAnswerAccepted(state, ticket) {
    return state.attached && state.activeHwnd === ticket.target && ticket.attachCount === state.attachCount;
}

// ---- themes and weight ------------------------------------------------------------------------------

export function currentTheme(themeMode, themeId, label) {
    if (themeMode === "random") return THEMES[hashIdx(label)];
    return themeById(isNonEmptyText(themeId) ? themeId : THEMES[0].id);
}

export function themeVariables(theme, weight) {
    return [
        ["--bar", theme.bar],
        ["--bar-hi", theme.hi],
        ["--line", theme.line],
        ["--wc", theme.wc],
        ["--txt", theme.txt],
        ["--muted", theme.muted],
        ["--active", theme.active],
        ["--tab-weight", isNonEmptyText(weight) ? weight : DEFAULT_WEIGHT],
    ];
}

// ---- the page ------------------------------------------------------------------------------------------

function createBarPage(api, doc, storage) {
    const WIN_LABEL = api.label;

    const state = {
        tabs: new Map(),
        tabOrder: [],
        activeHwnd: null,
        attached: false,
        lastRect: null,
        activeSizeMode: DEFAULT_OPTIONS.sizeMode,
        activeAlign: DEFAULT_OPTIONS.align,
        dragging: false,
        pendingDown: null,
        tabNodes: new Map(),
        iconCache: new Map(),
        iconPending: new Set(),
        followQueued: false,
        attachCount: 0,
    };

    const strip = doc.getElementById("tabs");
    const hint = doc.getElementById("hint");
    const modeButton = doc.getElementById("mode");

    function logEvent(level, message) {
        try {
            Promise.resolve(api.invoke("log_event", { level, msg: `[${WIN_LABEL}] ${message}` })).catch(() => {});
        } catch {
            // logging never breaks the page
        }
    }

    function setHint(text) {
        if (hint.textContent !== text) hint.textContent = text;
    }

    // registered list and mode

    function loadRegistered() {
        const list = parseRegistered(storage.getItem(KEY_REGISTERED));
        if (list) return list;
        storage.setItem(KEY_REGISTERED, DEFAULT_REG_TEXT);
        return DEFAULT_REG;
    }

    async function hydrateRegistered() {
        let answer;
        try {
            answer = await api.invoke("get_registered");
        } catch {
            return;
        }
        const plan = hydrationPlan(answer, storage.getItem(KEY_REGISTERED));
        storage.setItem(KEY_REGISTERED, plan.cache);
        if (plan.writeFile === null) return;
        try {
            await api.invoke("set_registered", { data: plan.writeFile });
        } catch {
            // the cache carries on; the next start tries again
        }
    }

    async function refreshRegistered() {
        try {
            const answer = await api.invoke("get_registered");
            if (isNonEmptyText(answer)) storage.setItem(KEY_REGISTERED, answer);
        } catch {
            // the cache stays as it was
        }
    }

    function getMode() {
        return modeOf(storage.getItem(KEY_MODE));
    }

    function updateModeBtn() {
        const look = modeButtonLook(getMode());
        if (modeButton.textContent !== look.text) modeButton.textContent = look.text;
        if (modeButton.title !== look.title) modeButton.title = look.title;
        modeButton.classList.toggle("all", look.all);
    }

    function setMode(mode) {
        storage.setItem(KEY_MODE, mode);
        updateModeBtn();
    }

    function applyTheme() {
        const theme = currentTheme(storage.getItem(KEY_THEME_MODE), storage.getItem(KEY_THEME), WIN_LABEL);
        const root = doc.documentElement.style;
        for (const [name, value] of themeVariables(theme, storage.getItem(KEY_WEIGHT))) {
            if (root.getPropertyValue(name) !== value) root.setProperty(name, value);
        }
    }

    // polling and drawing

    async function poll() {
        if (state.dragging) return;
        let windows;
        try {
            windows = await api.invoke("list_windows");
        } catch (error) {
            setHint(HINT.listFailed + errorText(error));
            return;
        }
        applyTheme();
        updateModeBtn();
        const mode = getMode();
        const registered = mode === MODE_ALL ? null : loadRegistered();
        state.tabs = buildTabs(windows, mode, registered);
        state.tabOrder = mergeOrder(state.tabOrder, [...state.tabs.keys()]);
        if (state.activeHwnd !== null && !state.tabs.has(state.activeHwnd)) clearSelection();
        render();
        await detectDetach();
    }

    function clearSelection() {
        state.activeHwnd = null;
        state.attached = false;
        state.lastRect = null;
    }

    function render() {
        setHint(state.tabs.size === 0 ? emptyHint(getMode()) : "");
        if (state.pendingDown) state.pendingDown.renders += 1;
        for (const [hwnd, node] of state.tabNodes) {
            if (state.tabs.has(hwnd)) continue;
            node.remove();
            state.tabNodes.delete(hwnd);
        }
        for (const hwnd of state.tabOrder) {
            const tab = state.tabs.get(hwnd);
            if (!tab) continue;
            let node = state.tabNodes.get(hwnd);
            if (!node) {
                node = createTabNode(hwnd);
                state.tabNodes.set(hwnd, node);
                strip.appendChild(node);
            }
            updateTabNode(node, tab);
        }
    }

    function createTabNode(hwnd) {
        const node = doc.createElement("div");
        node.className = "tab";
        node.dataset.hwnd = String(hwnd);
        const icon = doc.createElement("span");
        icon.className = "ico";
        const label = doc.createElement("span");
        label.className = "lbl";
        const close = doc.createElement("span");
        close.className = "tclose";
        close.title = CLOSE_MARK_TOOLTIP;
        close.textContent = CLOSE_MARK_TEXT;
        node.append(icon, label, close);

        node.addEventListener("pointerdown", (event) => {
            if (event.button !== 0 || close.contains(event.target)) return;
            state.pendingDown = { hwnd, at: Date.now(), renders: 0 };
        });
        node.addEventListener("click", () => {
            state.pendingDown = null;
            onTabClick(hwnd);
        });
        node.addEventListener("contextmenu", (event) => {
            event.preventDefault();
            showTabMenu(hwnd);
        });
        close.addEventListener("click", (event) => {
            event.stopPropagation();
            closeTarget(hwnd);
        });
        return node;
    }

    function updateTabNode(node, tab) {
        const className = tabClassName(tab.hwnd, state.activeHwnd, state.attached);
        if (node.className !== className) node.className = className;
        if (node.title !== tab.label) node.title = tab.label;
        const label = node.children[1];
        if (label.textContent !== tab.label) label.textContent = tab.label;

        ensureIcon(tab.path);
        const url = state.iconCache.get(tab.path);
        if (typeof url !== "string") return;
        const icon = node.firstElementChild;
        if (icon.tagName === "IMG" && icon.getAttribute("src") === url) return;
        const image = doc.createElement("img");
        image.className = "ico";
        image.alt = "";
        image.src = url;
        icon.replaceWith(image);
    }

    function ensureIcon(path) {
        if (!path || state.iconCache.has(path) || state.iconPending.has(path)) return;
        state.iconPending.add(path);
        api.invoke("get_icon", { path }).then(
            (answer) => {
                state.iconCache.set(path, isNonEmptyText(answer) ? answer : null);
                state.iconPending.delete(path);
                render();
            },
            () => {
                state.iconPending.delete(path);
            },
        );
    }

    // A press and release on one tab that never produced a click: logged to find lost clicks.
    function onPointerRelease(event) {
        const record = state.pendingDown;
        if (!record) return;
        const tab = event.target instanceof Element ? event.target.closest(".tab") : null;
        if (!tab || Number(tab.dataset.hwnd) !== record.hwnd) {
            state.pendingDown = null;
            return;
        }
        setTimeout(() => {
            if (state.pendingDown !== record) return;
            logEvent(
                "WARN",
                `tab click LOST hwnd=${record.hwnd} rendersDuring=${record.renders} age=${Date.now() - record.at}ms`,
            );
            state.pendingDown = null;
        }, 0);
    }

    function onStripWheel(event) {
        if (event.deltaY === 0) return;
        strip.scrollLeft += event.deltaY;
        event.preventDefault();
    }

    // tab actions

    async function onTabClick(hwnd) {
        const tab = state.tabs.get(hwnd);
        const options = progOptionsFor(tab?.process, loadRegistered());
        logEvent("INFO", `tab click hwnd=${hwnd} label='${tab ? tab.label : "?"}' size=${options.sizeMode}`);
        state.attachCount += 1;
        const ticket = { target: hwnd, attachCount: state.attachCount };
        let rect;
        try {
            rect = await api.invoke("attach_below", {
                target: hwnd,
                sizeMode: options.sizeMode,
                align: options.align,
            });
        } catch (error) {
            logEvent("ERROR", `attach_below failed hwnd=${hwnd}: ${errorText(error)}`);
            if (attachAnswerAccepted(state, ticket)) {
                setHint(isAccessDenied(error) ? HINT.accessDenied : HINT.attachFailed + errorText(error));
            }
            return;
        }
        if (!attachAnswerAccepted(state, ticket)) return;
        state.lastRect = rect;
        state.activeHwnd = hwnd;
        state.attached = true;
        state.activeSizeMode = options.sizeMode;
        state.activeAlign = options.align;
        render();
    }

    async function closeTarget(hwnd) {
        const tab = state.tabs.get(hwnd);
        const options = progOptionsFor(tab?.process, loadRegistered());
        logEvent("INFO", `close click hwnd=${hwnd} action=${options.closeAction} proc=${tab ? tab.process : "?"}`);
        // Before anything else, so that no follow takes hold of the window while it goes.
        if (hwnd === state.activeHwnd) clearSelection();
        state.tabs.delete(hwnd);
        state.tabOrder = state.tabOrder.filter((handle) => handle !== hwnd);
        render();
        const command = options.closeAction === "minimize" ? "minimize_window" : "close_window";
        try {
            await api.invoke(command, { hwnd });
        } catch (error) {
            logEvent("ERROR", `close action failed hwnd=${hwnd}: ${errorText(error)}`);
            setHint(isAccessDenied(error) ? HINT.accessDenied : HINT.closeFailed + errorText(error));
        }
    }

    function follow() {
        if (state.dragging || !state.attached || state.activeHwnd === null || state.followQueued) return;
        state.followQueued = true;
        setTimeout(async () => {
            state.followQueued = false;
            if (!state.attached || state.activeHwnd === null) return;
            const ticket = { target: state.activeHwnd, attachCount: state.attachCount };
            let rect;
            try {
                rect = await api.invoke("follow_below", {
                    target: ticket.target,
                    sizeMode: state.activeSizeMode,
                    align: state.activeAlign,
                });
            } catch {
                return; // the window may have gone; the next poll sorts it out
            }
            if (followAnswerAccepted(state, ticket)) state.lastRect = rect;
        }, FOLLOW_DELAY_MS);
    }

    async function detectDetach() {
        if (!state.attached || state.activeHwnd === null || !state.lastRect) return;
        const ticket = { target: state.activeHwnd, attachCount: state.attachCount };
        let rect;
        try {
            rect = await api.invoke("get_window_rect", { hwnd: ticket.target });
        } catch {
            return;
        }
        if (!rect || !state.lastRect || !followAnswerAccepted(state, ticket)) return;
        if (!isMoved(state.lastRect, rect)) return;
        state.attached = false;
        render();
    }

    async function showTabMenu(hwnd) {
        const tab = state.tabs.get(hwnd);
        if (!tab) return;
        try {
            await api.invoke("show_tab_menu", { path: tab.path || "", items: jumpItemsFor(tab.process) });
        } catch (error) {
            setHint(HINT.menuFailed + errorText(error));
        }
    }

    function onModeClick() {
        setMode(nextMode(getMode()));
        poll();
    }

    return {
        WIN_LABEL,
        state,
        logEvent,
        setHint,
        loadRegistered,
        hydrateRegistered,
        refreshRegistered,
        getMode,
        setMode,
        updateModeBtn,
        applyTheme,
        poll,
        render,
        follow,
        onPointerRelease,
        onStripWheel,
        onModeClick,
    };
}

// A failure to listen leaves the bar working without that event.
function listenQuietly(api, event, handler) {
    try {
        Promise.resolve(api.listen(event, handler)).catch(() => {});
    } catch {
        // as above
    }
}

async function start(api) {
    const page = createBarPage(api, document, window.localStorage);
    const strip = document.getElementById("tabs");

    page.applyTheme();
    page.updateModeBtn();
    document.getElementById("mode").addEventListener("click", page.onModeClick);

    strip.addEventListener("wheel", page.onStripWheel, { passive: false });
    listenQuietly(api, "window:moved", () => page.follow());
    document.addEventListener("pointerup", page.onPointerRelease);

    await page.hydrateRegistered();
    listenQuietly(api, "registered-changed", () => page.refreshRegistered());

    page.poll();
    setInterval(page.poll, POLL_INTERVAL_MS);
}

if (typeof window !== "undefined" && window.__NIVOLET__) {
    if (document.readyState === "loading") {
        document.addEventListener("DOMContentLoaded", () => start(window.__NIVOLET__), { once: true });
    } else {
        start(window.__NIVOLET__);
    }
}
