// The settings page's parts wired to the page API, the document and web storage. Nothing starts here: the
// entry script runs `start` when the document is ready.

import { errorText } from "../shared/error-text.js";
import { keptStorage } from "../shared/kept-storage.js";
import { invokeQuietly } from "../shared/quiet-calls.js";
import { createAutostart } from "./autostart.js";
import { elementMaker } from "./element.js";
import { createFooter } from "./footer.js";
import { createLog } from "./log.js";
import { createPanels } from "./panels.js";
import { createPicker } from "./picker.js";
import { createProcessHint } from "./process-hint.js";
import { createRegisteredEditor } from "./registered-editor.js";
import { createRegisteredStore } from "./registered-store.js";
import { createRunAsAdmin } from "./run-as-admin.js";
import { createTabWeightList } from "./tab-weight-list.js";
import { createThemePicker } from "./theme-picker.js";

export function createSettingsPage(api, doc, webStorage) {
    const node = (id) => doc.getElementById(id);
    const element = elementMaker(doc);
    const logEvent = createLog(api);
    const storage = keptStorage(webStorage, (key) =>
        logEvent(`web storage does not keep what it is given (${key}); the page goes on with its own copy`),
    );
    const newMatch = node("newMatch");

    const store = createRegisteredStore({ api, storage, logEvent });
    const editor = createRegisteredEditor({
        listNode: node("list"),
        newName: node("newName"),
        newMatch,
        element,
        store,
        renderPicker: () => picker.renderPicker(),
    });
    const picker = createPicker({ api, picker: node("picker"), element, load: store.load, register: editor.register });
    const showProcHint = createProcessHint({ api, procHint: node("procHint") });
    const randomTheme = node("randomTheme");
    const themes = createThemePicker({ doc, storage, themes: node("themes"), randomTheme, element });
    const weight = node("weight");
    const weightList = createTabWeightList({ storage, weight });
    const autostart = node("autostart");
    const autostartBox = createAutostart({ api, autostart, autostartHint: node("autostartHint") });
    const alwaysAdmin = node("alwaysAdmin");
    const admin = createRunAsAdmin({ api, alwaysAdmin, runAdminHint: node("runAdminHint") });
    const footer = createFooter({ api, node });
    const panels = createPanels({ doc });

    function hideWindow() {
        invokeQuietly(api, "plugin:window|hide", { label: api.label });
    }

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
        autostart.addEventListener("change", autostartBox.toggleAutostart);
        panels.installTabs();
        node("add").addEventListener("click", editor.add);
        newMatch.addEventListener("keydown", (event) => {
            if (event.key === "Enter") editor.add();
        });
        node("close").addEventListener("click", hideWindow);
        randomTheme.addEventListener("change", themes.onRandomTheme);
        weight.addEventListener("change", weightList.saveWeight);
        footer.installLinks();
        alwaysAdmin.addEventListener("change", admin.toggleAlwaysAdmin);
        node("runAdmin").addEventListener("click", admin.relaunchAsAdmin);
    }

    async function start() {
        suppressContextMenu();
        installErrorLogging();
        themes.applySettingsTheme();
        // The window only hides on close; this keeps it from holding up a shutdown or sign-out.
        invokeQuietly(api, "allow_shutdown_close");
        footer.showVersion();
        await store.hydrateRegistered();
        editor.render();
        picker.renderPicker();
        showProcHint();
        themes.renderThemes();
        weightList.loadWeight();
        autostartBox.loadAutostart();
        admin.loadAlwaysAdmin();
        installControls();
    }

    async function onFocusChanged(gained) {
        if (gained !== true) return;
        themes.applySettingsTheme();
        await store.hydrateRegistered();
        editor.render();
        picker.renderPicker();
        showProcHint();
    }

    return { start, hideWindow, onFocusChanged };
}
