// The start-with-Windows box, through the shell's autostart service.

import { errorText } from "../shared/error-text.js";

const TEXT = Object.freeze({
    autostartUnreadable: "자동 실행 상태를 읽을 수 없습니다: ",
    autostartOn: "등록됨 — 다음 부팅부터 자동 실행됩니다.",
    autostartOff: "해제됨.",
    changeFailed: "변경 실패: ",
});

export function createAutostart({ api, autostart, autostartHint }) {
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

    return { loadAutostart, toggleAutostart };
}
