// The settings page: the registered-programs editor and the other options. Every change is saved at once.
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
import { THEMES, themeById } from "./themes.js";

// The maker's web site. Set here before building: the page assets are embedded into the program at build
// time, and the privacy and terms pages are derived from this address.
export const MAKER_SITE = "https://maker.example";

export const THEME_MODE_SINGLE = "single";
export const THEME_MODE_RANDOM = "random";

const ID_PREFIX = "u";
const ID_DIGITS = 7;
const ID_RADIX = 36;

const LOG_PREFIX = "[settings] ";
const EVENT_REGISTERED_CHANGED = "registered-changed";

export const TEXT = Object.freeze({
    emptyList: "아직 등록된 프로그램이 없습니다. 아래에서 추가하세요.",
    matchLead: "매칭: ",
    actionLabel: "✕ 동작",
    sizeLabel: "크기",
    alignLabel: "정렬",
    switchTooltip: "감지 on/off",
    deleteTooltip: "삭제",
    deleteMark: "🗑",
    pickerFailed: "목록을 불러올 수 없습니다.",
    pickerEmpty: "표시할 실행 중 프로그램이 없습니다.",
    procHintLead: "현재 실행 중 감지 가능한 프로세스: ",
    autostartUnreadable: "자동 실행 상태를 읽을 수 없습니다: ",
    autostartOn: "등록됨 — 다음 부팅부터 자동 실행됩니다.",
    autostartOff: "해제됨.",
    changeFailed: "변경 실패: ",
    adminOn: "설정됨 — 다음 실행부터 자동으로 관리자 권한으로 뜹니다(실행 때마다 UAC 동의). 지금 적용하려면 아래 버튼.",
    adminOff: "해제됨 — 일반 권한으로 실행됩니다.",
    relaunchFailed: "재실행이 취소되었거나 실패했습니다: ",
});

export const ACTION_OPTIONS = Object.freeze([
    ["close", "닫기(기본)"],
    ["minimize", "최소화"],
]);
export const SIZE_OPTIONS = Object.freeze([
    ["fill", "영역 채우기"],
    ["keep", "원래 크기"],
]);
export const ALIGN_OPTIONS = Object.freeze([
    ["left", "좌"],
    ["center", "중앙"],
    ["right", "우"],
]);

const ALIGN_DIMMED = "0.35";
const ALIGN_SHOWN = "1";

// ---- values from outside --------------------------------------------------------------------------

// Names and matches come from a file that any program of the user can write; they are only ever shown as text.
export function textOf(value) {
    return value === undefined || value === null ? "" : String(value);
}

// ---- the registered list ----------------------------------------------------------------------------

// The list held in the cache's text; anything that is no JSON array counts as an empty list.
export function parseList(text) {
    if (typeof text !== "string" || text === "") return [];
    try {
        const value = JSON.parse(text);
        return Array.isArray(value) ? value : [];
    } catch {
        return [];
    }
}

export function isRow(value) {
    return value !== null && typeof value === "object" && !Array.isArray(value);
}

export function idsOf(list) {
    return list.filter(isRow).map((row) => row.id);
}

// "u" and up to seven base-36 digits of a random fraction. An id that is taken already is drawn again: two
// rows with one id would be removed together.
export function newId(takenIds = [], random = Math.random) {
    const taken = new Set(takenIds);
    for (;;) {
        const digits = random().toString(ID_RADIX).split(".")[1] ?? "";
        const id = ID_PREFIX + digits.slice(0, ID_DIGITS);
        if (!taken.has(id)) return id;
    }
}

// The manual entry, trimmed; null when either field is blank.
export function manualEntry(name, match) {
    const trimmedName = textOf(name).trim();
    const trimmedMatch = textOf(match).trim();
    if (trimmedName === "" || trimmedMatch === "") return null;
    return { name: trimmedName, match: trimmedMatch };
}

export function withNewRow(list, { name, match }, random = Math.random) {
    return [...list, { id: newId(idsOf(list), random), name, match, enabled: true }];
}

function indexOfId(list, id) {
    return list.findIndex((row) => isRow(row) && row.id === id);
}

// Fields keep the order in which they were first set, so an edited row reads as before with the new
// fields behind.
export function updateRow(list, id, fields) {
    const index = indexOfId(list, id);
    if (index === -1) return [...list];
    const copy = [...list];
    copy[index] = { ...list[index], ...fields };
    return copy;
}

// Only false means off, so a row without the field is on and goes off.
export function toggleRow(list, id) {
    const index = indexOfId(list, id);
    if (index === -1) return [...list];
    return updateRow(list, id, { enabled: list[index].enabled === false });
}

export function removeRows(list, id) {
    return list.filter((row) => !(isRow(row) && row.id === id));
}

// What a row's lists show: absent or unknown options as the bar reads them.
export function rowPresets(row) {
    return {
        closeAction: row.closeAction === "minimize" ? "minimize" : "close",
        sizeMode: row.sizeMode === "keep" ? "keep" : "fill",
        align: row.align === "center" || row.align === "right" ? row.align : "left",
    };
}

export function alignOpacity(sizeMode) {
    return sizeMode === "keep" ? ALIGN_SHOWN : ALIGN_DIMMED;
}

// ---- the running-program picker -------------------------------------------------------------------

export function programName(process) {
    return textOf(process).replace(/\.exe$/i, "");
}

// Disabled rows count: a switched-off program is still registered.
export function isAlreadyRegistered(process, list) {
    const name = textOf(process).toLowerCase();
    return list.some((row) => {
        if (!isRow(row)) return false;
        const match = textOf(row.match).toLowerCase();
        return match !== "" && name.includes(match);
    });
}

// One entry per process name (the first window's path kept), sorted by name.
export function pickerEntries(windows, list) {
    const taken = new Set();
    const entries = [];
    for (const win of Array.isArray(windows) ? windows : []) {
        const proc = textOf(win?.process);
        if (proc === "" || isOwnProcess(proc)) continue;
        const key = proc.toLowerCase();
        if (taken.has(key)) continue;
        taken.add(key);
        entries.push({
            proc,
            path: textOf(win.path),
            name: programName(proc),
            already: isAlreadyRegistered(proc, list),
        });
    }
    return entries.sort((a, b) => a.name.localeCompare(b.name));
}

export function chipTooltip(entry) {
    return entry.already ? `${entry.name} — 이미 등록됨` : `'${entry.name}' 등록 (매칭: ${entry.proc})`;
}

// Every process name running now, the program's own included; null when there is none.
export function procHintText(windows) {
    const names = new Set();
    for (const win of Array.isArray(windows) ? windows : []) {
        const proc = textOf(win?.process);
        if (proc !== "") names.add(proc);
    }
    if (names.size === 0) return null;
    return TEXT.procHintLead + [...names].sort().join(", ");
}

// ---- themes, weight and links -----------------------------------------------------------------------

export function themeModeOf(stored) {
    return stored === THEME_MODE_RANDOM ? THEME_MODE_RANDOM : THEME_MODE_SINGLE;
}

export function storedThemeId(stored) {
    return typeof stored === "string" && stored !== "" ? stored : THEMES[0].id;
}

// The settings window always shows the single chosen theme, also while the bars pick theirs at random.
export function settingsThemeVariables(theme) {
    return [
        ["--bg", theme.bar],
        ["--panel", theme.hi],
        ["--line", theme.line],
        ["--accent", theme.wc],
        ["--txt", theme.txt],
        ["--muted", theme.muted],
        ["--input", theme.active],
    ];
}

export function makerLinks(site) {
    return {
        site,
        privacy: `${site}/privacy`,
        terms: `${site}/terms`,
        domain: new URL(site).hostname,
    };
}

// ---- the page ------------------------------------------------------------------------------------------

function fireAndForget(api, command, args) {
    try {
        Promise.resolve(api.invoke(command, args)).catch(() => {});
    } catch {
        // a failure here is ignored by design
    }
}

function createSettingsPage(api, doc, storage) {
    const node = (id) => doc.getElementById(id);
    const listNode = node("list");
    const picker = node("picker");
    const procHint = node("procHint");
    const newName = node("newName");
    const newMatch = node("newMatch");
    const autostart = node("autostart");
    const autostartHint = node("autostartHint");
    const alwaysAdmin = node("alwaysAdmin");
    const runAdminHint = node("runAdminHint");
    const weight = node("weight");
    const themes = node("themes");
    const randomTheme = node("randomTheme");
    const links = makerLinks(MAKER_SITE);

    node("siteLink").textContent = links.domain;

    function element(tag, className, text) {
        const made = doc.createElement(tag);
        if (className) made.className = className;
        if (text !== undefined) made.textContent = text;
        return made;
    }

    function logEvent(message) {
        fireAndForget(api, "log_event", { level: "ERROR", msg: LOG_PREFIX + message });
    }

    function hideWindow() {
        fireAndForget(api, "plugin:window|hide", { label: api.label });
    }

    // registered list

    function load() {
        return parseList(storage.getItem(KEY_REGISTERED));
    }

    // Cache first (the bars read it), then the file, then the news, so that a bar re-reading the file on
    // the event finds the new text.
    function save(list) {
        const text = JSON.stringify(list);
        storage.setItem(KEY_REGISTERED, text);
        fireAndForget(api, "set_registered", { data: text });
        fireAndForget(api, "plugin:event|emit", { event: EVENT_REGISTERED_CHANGED, payload: null });
    }

    async function hydrateRegistered() {
        let answer;
        try {
            answer = await api.invoke("get_registered");
        } catch {
            return;
        }
        if (typeof answer === "string" && answer !== "") cacheRegistered(storage, answer, logEvent);
    }

    function render() {
        const rows = load().filter(isRow);
        listNode.replaceChildren();
        if (rows.length === 0) {
            listNode.append(element("div", "empty", TEXT.emptyList));
            return;
        }
        for (const row of rows) listNode.append(rowNode(row));
    }

    function optionList(className, label, options, value) {
        const wrap = element("label", `opt ${className}`);
        const select = element("select");
        for (const [optionValue, optionText] of options) {
            const option = element("option", "", optionText);
            option.value = optionValue;
            select.append(option);
        }
        select.value = value;
        wrap.append(element("span", "", label), select);
        return { wrap, select };
    }

    function rowNode(row) {
        const id = row.id;
        const presets = rowPresets(row);
        const item = element("div", row.enabled === false ? "reg off" : "reg");

        const info = element("div", "info");
        const match = element("div", "mt", TEXT.matchLead);
        match.append(element("code", "", textOf(row.match)));
        const options = element("div", "opts");
        const action = optionList("act", TEXT.actionLabel, ACTION_OPTIONS, presets.closeAction);
        const size = optionList("size", TEXT.sizeLabel, SIZE_OPTIONS, presets.sizeMode);
        const align = optionList("align", TEXT.alignLabel, ALIGN_OPTIONS, presets.align);
        align.wrap.style.opacity = alignOpacity(presets.sizeMode);
        options.append(action.wrap, size.wrap, align.wrap);
        info.append(element("div", "nm", textOf(row.name)), match, options);

        const controls = element("div", "ctl");
        const toggleSwitch = element("div", row.enabled === false ? "switch" : "switch on");
        toggleSwitch.title = TEXT.switchTooltip;
        toggleSwitch.append(element("span", "knob"));
        const del = element("span", "del", TEXT.deleteMark);
        del.title = TEXT.deleteTooltip;
        controls.append(toggleSwitch, del);
        item.append(info, controls);

        action.select.addEventListener("change", () => updateOpt(id, { closeAction: action.select.value }));
        size.select.addEventListener("change", () => {
            updateOpt(id, { sizeMode: size.select.value });
            align.wrap.style.opacity = alignOpacity(size.select.value);
        });
        align.select.addEventListener("change", () => updateOpt(id, { align: align.select.value }));
        toggleSwitch.addEventListener("click", () => toggle(id));
        del.addEventListener("click", () => remove(id));
        return item;
    }

    function updateOpt(id, fields) {
        save(updateRow(load(), id, fields));
    }

    function toggle(id) {
        save(toggleRow(load(), id));
        render();
    }

    function remove(id) {
        save(removeRows(load(), id));
        render();
        renderPicker();
    }

    function register(entry) {
        save(withNewRow(load(), entry));
        render();
        renderPicker();
    }

    function add() {
        const entry = manualEntry(newName.value, newMatch.value);
        if (!entry) return;
        save(withNewRow(load(), entry));
        newName.value = "";
        newMatch.value = "";
        render();
        renderPicker();
    }

    // picker

    // Cleared only once the window list is in and then filled without waiting, so of two overlapping
    // passes the later answer wins and no chip shows twice.
    async function renderPicker() {
        let windows;
        try {
            windows = await api.invoke("list_windows");
        } catch {
            picker.replaceChildren(element("div", "pickmsg", TEXT.pickerFailed));
            return;
        }
        const entries = pickerEntries(windows, load());
        picker.replaceChildren();
        if (entries.length === 0) {
            picker.append(element("div", "pickmsg", TEXT.pickerEmpty));
            return;
        }
        for (const entry of entries) picker.append(chipNode(entry));
    }

    function chipNode(entry) {
        const chip = element("div", entry.already ? "chip registered" : "chip");
        chip.title = chipTooltip(entry);
        const slot = element("span", "ico");
        chip.append(slot, element("span", "nm", entry.name));
        if (entry.path !== "") requestIcon(entry.path, slot);
        if (!entry.already) chip.addEventListener("click", () => register({ name: entry.name, match: entry.proc }));
        return chip;
    }

    function requestIcon(path, slot) {
        try {
            Promise.resolve(api.invoke("get_icon", { path })).then(
                (url) => {
                    if (typeof url !== "string" || url === "") return;
                    const image = element("img");
                    image.alt = "";
                    image.src = url;
                    slot.replaceChildren(image);
                },
                () => {},
            );
        } catch {
            // the slot stays empty
        }
    }

    async function showProcHint() {
        let windows;
        try {
            windows = await api.invoke("list_windows");
        } catch {
            return;
        }
        const text = procHintText(windows);
        if (text !== null) procHint.textContent = text;
    }

    // tabs

    function selectTab(chosen) {
        for (const tab of doc.querySelectorAll(".tabstrip .tab")) {
            const selected = tab === chosen;
            tab.classList.toggle("sel", selected);
            node(tab.dataset.panel).hidden = !selected;
        }
    }

    // themes and weight

    function applySettingsTheme() {
        const theme = themeById(storedThemeId(storage.getItem(KEY_THEME)));
        const root = doc.documentElement.style;
        for (const [name, value] of settingsThemeVariables(theme)) root.setProperty(name, value);
    }

    function renderThemes() {
        const mode = themeModeOf(storage.getItem(KEY_THEME_MODE));
        const current = storedThemeId(storage.getItem(KEY_THEME));
        themes.replaceChildren();
        for (const theme of THEMES) {
            const selected = mode === THEME_MODE_SINGLE && theme.id === current;
            const swatch = element("div", selected ? "theme sel" : "theme");
            swatch.title = theme.name;
            swatch.dataset.theme = theme.id;
            const chip = element("span", "chip");
            chip.style.background = theme.bar;
            chip.style.borderColor = theme.line;
            const dot = element("span", "dot");
            dot.style.background = theme.wc;
            chip.append(dot);
            swatch.append(chip, element("span", "tn", theme.name));
            swatch.addEventListener("click", () => pickTheme(theme.id));
            themes.append(swatch);
        }
        randomTheme.checked = mode === THEME_MODE_RANDOM;
    }

    function pickTheme(id) {
        storage.setItem(KEY_THEME, id);
        storage.setItem(KEY_THEME_MODE, THEME_MODE_SINGLE);
        randomTheme.checked = false;
        renderThemes();
        applySettingsTheme();
    }

    function onRandomTheme() {
        storage.setItem(KEY_THEME_MODE, randomTheme.checked ? THEME_MODE_RANDOM : THEME_MODE_SINGLE);
        renderThemes();
    }

    function loadWeight() {
        weight.value = tabWeight(storage.getItem(KEY_WEIGHT));
    }

    function saveWeight() {
        storage.setItem(KEY_WEIGHT, weight.value);
    }

    // start with Windows

    // An unreadable state leaves the box disabled for the rest of the run: a change could not be checked.
    async function loadAutostart() {
        try {
            autostart.checked = Boolean(await api.invoke("plugin:autostart|is_enabled", {}));
            autostartHint.textContent = "";
        } catch (error) {
            autostart.disabled = true;
            autostartHint.textContent = TEXT.autostartUnreadable + errorText(error);
        }
    }

    async function toggleAutostart() {
        const wanted = autostart.checked;
        try {
            await api.invoke(wanted ? "plugin:autostart|enable" : "plugin:autostart|disable", {});
            autostartHint.textContent = wanted ? TEXT.autostartOn : TEXT.autostartOff;
        } catch (error) {
            autostartHint.textContent = TEXT.changeFailed + errorText(error);
            try {
                autostart.checked = Boolean(await api.invoke("plugin:autostart|is_enabled", {}));
            } catch {
                autostart.checked = !wanted;
            }
        }
    }

    // run as administrator

    async function loadAlwaysAdmin() {
        try {
            alwaysAdmin.checked = Boolean(await api.invoke("run_as_admin_status"));
        } catch {
            // the box keeps what it shows
        }
    }

    async function toggleAlwaysAdmin() {
        const wanted = alwaysAdmin.checked;
        try {
            await api.invoke("set_run_as_admin", { enabled: wanted });
            runAdminHint.textContent = wanted ? TEXT.adminOn : TEXT.adminOff;
        } catch (error) {
            runAdminHint.textContent = TEXT.changeFailed + errorText(error);
            await loadAlwaysAdmin();
        }
    }

    async function relaunchAsAdmin() {
        try {
            await api.invoke("relaunch_as_admin");
        } catch (error) {
            runAdminHint.textContent = TEXT.relaunchFailed + errorText(error);
        }
    }

    // links

    function openExternal(url) {
        fireAndForget(api, "plugin:opener|open_url", { url, with: null });
    }

    function onLink(id, action) {
        node(id).addEventListener("click", (event) => {
            event.preventDefault();
            action();
        });
    }

    async function showVersion() {
        try {
            node("appVer").textContent = `v${textOf(await api.invoke("app_version"))}`;
        } catch {
            // "…" stays
        }
    }

    // start and focus

    function installErrorLogging() {
        window.addEventListener("error", (event) => {
            logEvent(`js error: ${event.message} @ ${event.filename}:${event.lineno}`);
        });
        window.addEventListener("unhandledrejection", (event) => {
            logEvent(`unhandledrejection: ${errorText(event.reason)}`);
        });
    }

    function suppressContextMenu() {
        doc.addEventListener("contextmenu", (event) => {
            const target = event.target;
            if (target instanceof Element && target.closest("input, textarea")) return;
            event.preventDefault();
        });
    }

    function installControls() {
        autostart.addEventListener("change", toggleAutostart);
        for (const tab of doc.querySelectorAll(".tabstrip .tab")) {
            tab.addEventListener("click", () => selectTab(tab));
        }
        node("add").addEventListener("click", add);
        newMatch.addEventListener("keydown", (event) => {
            if (event.key === "Enter") add();
        });
        node("close").addEventListener("click", hideWindow);
        randomTheme.addEventListener("change", onRandomTheme);
        weight.addEventListener("change", saveWeight);
        onLink("privacyLink2", () => openExternal(links.privacy));
        onLink("termsLink", () => openExternal(links.terms));
        onLink("siteLink", () => openExternal(links.site));
        onLink("logsLink", () => fireAndForget(api, "open_logs"));
        alwaysAdmin.addEventListener("change", toggleAlwaysAdmin);
        node("runAdmin").addEventListener("click", relaunchAsAdmin);
    }

    async function start() {
        suppressContextMenu();
        installErrorLogging();
        applySettingsTheme();
        // The window only hides on close; this keeps it from holding up a shutdown or sign-out.
        fireAndForget(api, "allow_shutdown_close");
        showVersion();
        await hydrateRegistered();
        render();
        renderPicker();
        showProcHint();
        renderThemes();
        loadWeight();
        loadAutostart();
        loadAlwaysAdmin();
        installControls();
    }

    async function onFocusChanged(gained) {
        if (gained !== true) return;
        applySettingsTheme();
        await hydrateRegistered();
        render();
        renderPicker();
        showProcHint();
    }

    return { start, hideWindow, onFocusChanged };
}

// A failure to listen leaves the page working without that event.
function listenQuietly(api, event, handler) {
    try {
        Promise.resolve(api.listen(event, handler)).catch(() => {});
    } catch {
        // as above
    }
}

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
