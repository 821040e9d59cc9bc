// A tab's right-click menu: launches of the tab's program, then one as administrator.

import { errorText } from "../shared/error-text.js";
import { HINT } from "./hint-line.js";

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

export function createTabMenu({ api, tabState, setHint }) {
    return async function showTabMenu(hwnd) {
        const tab = tabState.tabs.get(hwnd);
        if (!tab) return;
        try {
            await api.invoke("show_tab_menu", { path: tab.path || "", items: jumpItemsFor(tab.process) });
        } catch (error) {
            setHint(HINT.menuFailed + errorText(error));
        }
    };
}
