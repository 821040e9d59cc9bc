// The detection mode, "registered" or "all", shared by every bar through web storage, and its button.

import { KEY_MODE } from "../shared/storage-keys.js";

export const MODE_REGISTERED = "registered";
export const MODE_ALL = "all";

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

export function createMode({ storage, modeButton }) {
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

    return { getMode, setMode, updateModeBtn };
}
