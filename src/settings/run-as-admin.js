// Always run as administrator, and relaunch as administrator now.

import { errorText } from "../shared/error-text.js";

const TEXT = Object.freeze({
    changeFailed: "변경 실패: ",
    adminOn: "설정됨 — 다음 실행부터 자동으로 관리자 권한으로 뜹니다(실행 때마다 UAC 동의). 지금 적용하려면 아래 버튼.",
    adminOff: "해제됨 — 일반 권한으로 실행됩니다.",
    relaunchFailed: "재실행이 취소되었거나 실패했습니다: ",
});

export function createRunAsAdmin({ api, alwaysAdmin, runAdminHint }) {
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

    return { loadAlwaysAdmin, toggleAlwaysAdmin, relaunchAsAdmin };
}
