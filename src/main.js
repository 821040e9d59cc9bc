// The bar page: which windows become tabs, how they are labelled and drawn, and what a tab does; the bar's
// own window (drag, docking, resize settling, its buttons), further bars and the remembered session, and the
// start-up sequence with the warm-up gate of "main".
// The pure rules are exported so that they load without a page; the page itself starts only when the
// shell's page API is present.

import {
    KEY_REGISTERED,
    KEY_THEME,
    KEY_THEME_MODE,
    KEY_WEIGHT,
    cacheRegistered,
    errorText,
    isOwnProcess,
    tabWeight,
} from "./page-shared.js";
import { THEMES, themeById, hashIdx } from "./themes.js";

export const KEY_MODE = "qv.mode";
export const KEY_BARS = "qv.bars";

export const MAIN_LABEL = "main";
export const SETTINGS_LABEL = "settings";

export const POLL_INTERVAL_MS = 1200;
export const FOLLOW_DELAY_MS = 24;
export const DETACH_TOLERANCE_PX = 6;
export const RESIZE_SETTLE_MS = 120;
export const SAVE_DEBOUNCE_MS = 400;
export const NEW_BAR_SAVE_DELAY_MS = 700;
export const MAIN_SAVE_INTERVAL_MS = 4000;
export const RESTORE_PAUSE_MS = 300;
export const HEARTBEAT_MS = 60000;
export const RESERVE_CHECKS_MS = Object.freeze([800, 2500]);
export const FOCUS_LOG_GAP_MS = 400;
// size and position
export const WINDOW_STATE_FLAGS = 3;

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
    settingsMissing: "설정 창을 찾을 수 없습니다.",
    settingsFailed: "설정 열기 오류: ",
    dockFailed: "도킹 오류: ",
    minimizeFailed: "최소화 오류: ",
    newBarFailed: "새 창 오류: ",
    warmingUp: "시스템 안정화 대기 중…",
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
    return isOwnProcess(win?.process);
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

// Answers can arrive out of order, and the newest click wins. Each click is numbered; an attach that
// succeeds counts unless a later click has already attached its window. A refused or failed attach
// changes nothing, so an earlier click's success that lands after it still counts.
export function attachAnswerAccepted(state, ticket) {
    return ticket.click > state.attachedClick;
}

// A failure is shown only for the newest click: an older one's failure would speak over it.
export function attachFailureShown(state, ticket) {
    return ticket.click === state.clickCount;
}

// A follow or rectangle answer counts only for the window that is attached now, under the attach that was
// in effect when it was asked for: an answer about a window the user has left, or one that predates the
// window's latest attach, can neither move nor detach it.
export function followAnswerAccepted(state, ticket) {
    return state.attached && state.activeHwnd === ticket.target && ticket.attachedClick === state.attachedClick;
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
        ["--tab-weight", tabWeight(weight)],
    ];
}

// ---- window controls -----------------------------------------------------------------------------------

// Presses on these never move the bar: they belong to a control.
const NO_DRAG_CLASSES = ["tab", "tbtn", "wbtn", "dock"];
const NO_DRAG_TAGS = ["INPUT", "TEXTAREA", "SELECT", "A"];
const PRIMARY_BUTTON = 0;

// `path` runs from the pressed element up to, not including, the bar strip; each entry is
// { tagName, classes }. The grip, the empty parts of the tab strip and the strip itself are drag surface.
export function pressStartsDrag(button, path) {
    if (button !== PRIMARY_BUTTON) return false;
    return !path.some(
        ({ tagName, classes }) =>
            NO_DRAG_TAGS.includes(String(tagName).toUpperCase()) ||
            classes.some((name) => NO_DRAG_CLASSES.includes(name)),
    );
}

// The focus log keeps to one line per 400 ms and counts what it skipped in between.
export function focusLogStep(throttle, gained, now) {
    if (now - throttle.lastFocusLog < FOCUS_LOG_GAP_MS) {
        return { line: null, lastFocusLog: throttle.lastFocusLog, focusBurst: throttle.focusBurst + 1 };
    }
    const skipped = throttle.focusBurst > 0 ? ` (+${throttle.focusBurst} skipped)` : "";
    return { line: `focus ${gained ? "gained" : "lost"}${skipped}`, lastFocusLog: now, focusBurst: 0 };
}

// ---- bars and session ----------------------------------------------------------------------------------

const BAR_LABEL_PREFIX = "bar-";
const BAR_LABEL_DIGITS = 6;
const BAR_LABEL_FORM = /^bar-[0-9a-z]{0,6}$/;
export const NEW_BAR_OFFSET = Object.freeze({ x: 36, y: 44 });

export const BAR_WINDOW_OPTIONS = Object.freeze({
    url: "index.html",
    width: 900,
    height: 36,
    decorations: false,
    alwaysOnTop: true,
    resizable: true,
    focus: false,
    title: "Nivolet",
});

// "bar-" and the base-36 digits after the point of a fraction in [0, 1), at most six.
export function newBarLabel(fraction) {
    const text = fraction.toString(36);
    const point = text.indexOf(".");
    const digits = point === -1 ? "" : text.slice(point + 1, point + 1 + BAR_LABEL_DIGITS);
    return BAR_LABEL_PREFIX + digits;
}

export function isBarLabel(label) {
    return typeof label === "string" && BAR_LABEL_FORM.test(label);
}

export function parseBars(text) {
    if (!isNonEmptyText(text)) return [];
    try {
        const value = JSON.parse(text);
        return Array.isArray(value) ? value : [];
    } catch {
        return [];
    }
}

export function barsWith(list, label) {
    return list.includes(label) ? list : [...list, label];
}

export function barsWithout(list, label) {
    return list.filter((entry) => entry !== label);
}

// Only labels of the bar form are reopened: anything else in the list would open a bar page under the label
// of another window, or of none the program knows.
export function restorableBars(list) {
    return list.filter(isBarLabel);
}

// A new bar opens 36 right of and 44 below its parent's top-left corner, in logical pixels.
export function newBarPosition(outer, scale) {
    return {
        x: Math.round(outer.x / scale) + NEW_BAR_OFFSET.x,
        y: Math.round(outer.y / scale) + NEW_BAR_OFFSET.y,
    };
}

// Reopens the remembered bars one after another, 300 ms apart; a label that fails to open does not hold
// back the others.
export async function restoreBars(labels, { createBar, sleep }) {
    const plan = restorableBars(labels);
    for (const [index, label] of plan.entries()) {
        try {
            await createBar(label);
        } catch {
            // the label stays remembered and is tried again at the next start
        }
        if (index < plan.length - 1) await sleep(RESTORE_PAUSE_MS);
    }
}

// ---- warm-up gate --------------------------------------------------------------------------------------

const LOAD_BASELINE_PAUSE_MS = 300;
const WARMUP_UPTIME_LIMIT_S = 180;
const WARMUP_SAMPLE_MS = 1500;
const WARMUP_CAP_MS = 30000;
const CALM_CPU_PERCENT = 50;
const CALM_SAMPLES_NEEDED = 2;

function figure(value) {
    return typeof value === "number" && Number.isFinite(value) ? String(Math.round(value)) : "?";
}

export function loadLine(sample) {
    return `system_load cpu=${figure(sample?.cpu)}% mem=${figure(sample?.mem)}% uptime=${figure(sample?.uptime)}s`;
}

export function warmupDoneLine(elapsedMs, sample) {
    return `warmup done +${Math.round(elapsedMs / 1000)}s cpu=${figure(sample?.cpu)}%`;
}

// A cpu of -1 means no figure, which is not calm.
export function isCalm(sample) {
    return typeof sample?.cpu === "number" && sample.cpu >= 0 && sample.cpu < CALM_CPU_PERCENT;
}

// Right after a boot, "main" holds its heavy start work back until the processor has calmed down: two
// samples in a row below 50 %, 1500 ms apart, for at most 30 s.
export async function warmupGate({ invoke, sleep, now, setHint, logEvent }) {
    const sample = async () => {
        try {
            const answer = await invoke("system_load");
            return answer && typeof answer === "object" ? answer : null;
        } catch {
            return null;
        }
    };
    await sample(); // only sets the baseline
    await sleep(LOAD_BASELINE_PAUSE_MS);
    let last = await sample();
    logEvent("INFO", loadLine(last));
    if (!last || last.uptime > WARMUP_UPTIME_LIMIT_S) return;

    setHint(HINT.warmingUp);
    const startedAt = now();
    let calm = 0;
    while (now() - startedAt < WARMUP_CAP_MS) {
        await sleep(WARMUP_SAMPLE_MS);
        // The cap may have passed during the pause: the wait ends without one more sample.
        if (now() - startedAt >= WARMUP_CAP_MS) break;
        last = await sample();
        calm = isCalm(last) ? calm + 1 : 0;
        if (calm >= CALM_SAMPLES_NEEDED) break;
    }
    setHint("");
    logEvent("INFO", warmupDoneLine(now() - startedAt, last));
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
        clickCount: 0,
        attachedClick: 0,
        dragMoveQueued: false,
        dragPointer: null,
        dragCount: 0,
        resizeTimer: null,
        lastFocusLog: 0,
        focusBurst: 0,
        saveTimer: null,
    };

    const barStrip = doc.querySelector(".tabbar");
    const strip = doc.getElementById("tabs");
    const hint = doc.getElementById("hint");
    const modeButton = doc.getElementById("mode");

    // logging never breaks the page
    function logEvent(level, message) {
        invokeQuietly(api, "log_event", { level, msg: `[${WIN_LABEL}] ${message}` });
    }

    function setHint(text) {
        if (hint.textContent !== text) hint.textContent = text;
    }

    // registered list and mode

    function storeRegistered(text) {
        cacheRegistered(storage, text, (line) => logEvent("ERROR", line));
    }

    function loadRegistered() {
        const list = parseRegistered(storage.getItem(KEY_REGISTERED));
        if (list) return list;
        storeRegistered(DEFAULT_REG_TEXT);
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
        storeRegistered(plan.cache);
        if (plan.writeFile === null) return;
        try {
            await api.invoke("set_registered", { data: plan.writeFile });
        } catch {
            // the cache carries on; the next start tries again
        }
    }

    async function refreshRegistered() {
        let answer;
        try {
            answer = await api.invoke("get_registered");
        } catch {
            return; // the cache stays as it was
        }
        if (isNonEmptyText(answer)) storeRegistered(answer);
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
        // A drag began while the list was on its way: nothing is drawn or checked until it ends.
        if (state.dragging) return;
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
        state.clickCount += 1;
        const ticket = { target: hwnd, click: state.clickCount };
        let rect;
        try {
            rect = await api.invoke("attach_below", {
                target: hwnd,
                sizeMode: options.sizeMode,
                align: options.align,
            });
        } catch (error) {
            logEvent("ERROR", `attach_below failed hwnd=${hwnd}: ${errorText(error)}`);
            if (attachFailureShown(state, ticket)) {
                setHint(isAccessDenied(error) ? HINT.accessDenied : HINT.attachFailed + errorText(error));
            }
            return;
        }
        if (!attachAnswerAccepted(state, ticket)) return;
        state.attachedClick = ticket.click;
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
            const ticket = { target: state.activeHwnd, attachedClick: state.attachedClick };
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
        const ticket = { target: state.activeHwnd, attachedClick: state.attachedClick };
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

    // the bar's own window

    function setNoActivate() {
        invokeQuietly(api, "set_no_activate", {}, (error) =>
            logEvent("ERROR", `set_no_activate call failed: ${errorText(error)}`),
        );
    }

    function reserveIfDocked() {
        invokeQuietly(api, "reserve_if_docked");
    }

    async function dockSide(mode) {
        try {
            await api.invoke("dock_side", { mode });
        } catch (error) {
            setHint(HINT.dockFailed + errorText(error));
            return;
        }
        follow();
        saveState();
    }

    async function minimizeOthers() {
        try {
            await api.invoke("minimize_others", { keep: [] });
        } catch (error) {
            setHint(HINT.minimizeFailed + errorText(error));
        }
    }

    async function windowExists(label) {
        const labels = await api.invoke("plugin:window|get_all_windows");
        return Array.isArray(labels) && labels.includes(label);
    }

    async function openSettings() {
        try {
            if (!(await windowExists(SETTINGS_LABEL))) {
                setHint(HINT.settingsMissing);
                return;
            }
            await api.invoke("plugin:window|show", { label: SETTINGS_LABEL });
            await api.invoke("plugin:window|set_focus", { label: SETTINGS_LABEL });
        } catch (error) {
            setHint(HINT.settingsFailed + errorText(error));
        }
    }

    // A failure of these reaches the page-wide handler, which logs it.
    async function minimizeBar() {
        await api.invoke("plugin:window|minimize", { label: WIN_LABEL });
    }

    async function toggleMaximize() {
        await api.invoke("plugin:window|toggle_maximize", { label: WIN_LABEL });
        follow();
    }

    function onResizeEvent() {
        clearTimeout(state.resizeTimer);
        state.resizeTimer = setTimeout(settleSize, RESIZE_SETTLE_MS);
    }

    // The bar folds back to its height (a snapped or maximised bar keeps its width), the attached window
    // follows below it, and the new size is saved.
    async function settleSize() {
        state.resizeTimer = null;
        try {
            await api.invoke("collapse_self");
        } catch {
            // the bar keeps the size it has
        }
        follow();
        saveState();
    }

    function onMoved() {
        if (state.dragging) return;
        follow();
        saveState();
    }

    function onFocusChanged(gained) {
        if (state.dragging) return;
        const step = focusLogStep(state, gained === true, Date.now());
        state.lastFocusLog = step.lastFocusLog;
        state.focusBurst = step.focusBurst;
        if (step.line) logEvent("DEBUG", step.line);
    }

    // dragging: the back end moves the bar to the cursor, at most once per display frame; no modal move loop

    function pressPath(target) {
        const path = [];
        for (let node = target; node && node !== barStrip; node = node.parentElement) {
            path.push({ tagName: node.tagName, classes: [...node.classList] });
        }
        return path;
    }

    async function onDragPress(event) {
        if (state.dragging || !pressStartsDrag(event.button, pressPath(event.target))) return;
        state.dragging = true;
        state.dragCount += 1;
        const ticket = state.dragCount;
        state.dragPointer = event.pointerId;
        try {
            barStrip.setPointerCapture(event.pointerId);
        } catch {
            // without the capture the drag still ends, see onDragMove and the blur handler
        }
        try {
            await api.invoke("begin_bar_drag");
        } catch (error) {
            logEvent("ERROR", `begin_bar_drag: ${errorText(error)}`);
            if (state.dragging && state.dragCount === ticket) {
                state.dragging = false;
                releaseDragCapture();
            }
        }
    }

    function onDragMove(event) {
        if (!state.dragging || event.pointerId !== state.dragPointer) return;
        // No button held: the release happened where the page could not see it.
        if (event.buttons === 0) {
            endDrag();
            return;
        }
        if (state.dragMoveQueued) return;
        state.dragMoveQueued = true;
        requestAnimationFrame(() => {
            state.dragMoveQueued = false;
            if (state.dragging) invokeQuietly(api, "bar_drag_move");
        });
    }

    function onDragRelease(event) {
        if (event.pointerId === state.dragPointer) endDrag();
    }

    // Also on a lost capture and on blur: a drag whose release never arrives must not stop polling and
    // following for good.
    function endDrag() {
        if (!state.dragging) return;
        state.dragging = false;
        releaseDragCapture();
        follow();
        saveState();
    }

    function releaseDragCapture() {
        try {
            if (barStrip.hasPointerCapture(state.dragPointer)) barStrip.releasePointerCapture(state.dragPointer);
        } catch {
            // nothing was captured
        }
    }

    // window state

    function saveStateNow() {
        invokeQuietly(api, "plugin:window-state|save_window_state", { flags: WINDOW_STATE_FLAGS });
    }

    function saveState() {
        clearTimeout(state.saveTimer);
        state.saveTimer = setTimeout(() => {
            state.saveTimer = null;
            saveStateNow();
        }, SAVE_DEBOUNCE_MS);
    }

    // further bars

    function loadBars() {
        return parseBars(storage.getItem(KEY_BARS));
    }

    function saveBars(list) {
        storage.setItem(KEY_BARS, JSON.stringify(list));
    }

    function addBar(label) {
        saveBars(barsWith(loadBars(), label));
    }

    function removeBar(label) {
        saveBars(barsWithout(loadBars(), label));
    }

    async function createBar(label, options = {}) {
        if (await windowExists(label)) return;
        await api.invoke("plugin:webview|create_webview_window", {
            options: { label, ...BAR_WINDOW_OPTIONS, ...options },
        });
    }

    async function openNewBar() {
        try {
            const label = newBarLabel(Math.random());
            const outer = await api.invoke("plugin:window|outer_position", { label: WIN_LABEL });
            const scale = await api.invoke("plugin:window|scale_factor", { label: WIN_LABEL });
            addBar(label);
            await createBar(label, newBarPosition(outer, scale));
            setTimeout(saveStateNow, NEW_BAR_SAVE_DELAY_MS);
        } catch (error) {
            setHint(HINT.newBarFailed + errorText(error));
        }
    }

    function restoreSession() {
        return restoreBars(loadBars(), { createBar, sleep });
    }

    // Only a bar's own close button forgets it; "main" comes back at every start anyway.
    async function closeBar() {
        if (WIN_LABEL !== MAIN_LABEL) removeBar(WIN_LABEL);
        await api.invoke("plugin:window|close", { label: WIN_LABEL });
    }

    function runWarmupGate() {
        return warmupGate({ invoke: (command) => api.invoke(command), sleep, now: Date.now, setHint, logEvent });
    }

    return {
        WIN_LABEL,
        barStrip,
        strip,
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
        setNoActivate,
        reserveIfDocked,
        dockSide,
        minimizeOthers,
        openSettings,
        minimizeBar,
        toggleMaximize,
        onResizeEvent,
        onMoved,
        onFocusChanged,
        onDragPress,
        onDragMove,
        onDragRelease,
        endDrag,
        saveStateNow,
        openNewBar,
        restoreSession,
        closeBar,
        runWarmupGate,
    };
}

function sleep(ms) {
    return new Promise((resolve) => setTimeout(resolve, ms));
}

// One call whose answer nobody waits for; a failure goes to `onError` only.
function invokeQuietly(api, command, args = {}, onError = () => {}) {
    try {
        Promise.resolve(api.invoke(command, args)).catch(onError);
    } catch (error) {
        onError(error);
    }
}

// A failure to listen leaves the bar working without that event.
function listenQuietly(api, event, handler) {
    try {
        Promise.resolve(api.listen(event, handler)).catch(() => {});
    } catch {
        // as above
    }
}

// The start-up sequence. In "main" the buttons work at once, while polling, dragging, following after moves
// and the reservation check wait for the warm-up gate.
async function start(api) {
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

if (typeof window !== "undefined" && window.__NIVOLET__) {
    if (document.readyState === "loading") {
        document.addEventListener("DOMContentLoaded", () => start(window.__NIVOLET__), { once: true });
    } else {
        start(window.__NIVOLET__);
    }
}
