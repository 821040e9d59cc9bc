// The bar window's buttons and native settings: docking, minimising the others, the settings window,
// minimise and maximise, no activation and the docked reservation.

import { errorText } from "../shared/error-text.js";
import { invokeQuietly } from "../shared/quiet-calls.js";
import { HINT } from "./hint-line.js";
import { SETTINGS_LABEL, windowExists } from "./shell-windows.js";

// `afterPlacement` runs when the bar has been docked (the attached window follows, the state is saved);
// `follow` after a maximise toggle.
export function createWindowControls({ api, label, logEvent, setHint, follow, afterPlacement }) {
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
        afterPlacement();
    }

    async function minimizeOthers() {
        try {
            await api.invoke("minimize_others", { keep: [] });
        } catch (error) {
            setHint(HINT.minimizeFailed + errorText(error));
        }
    }

    async function openSettings() {
        try {
            if (!(await windowExists(api, SETTINGS_LABEL))) {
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
        await api.invoke("plugin:window|minimize", { label });
    }

    async function toggleMaximize() {
        await api.invoke("plugin:window|toggle_maximize", { label });
        follow();
    }

    return { setNoActivate, reserveIfDocked, dockSide, minimizeOthers, openSettings, minimizeBar, toggleMaximize };
}
