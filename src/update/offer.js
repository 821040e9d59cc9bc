// What the update check answered: whether it is an offer complete enough to install, and how it reads.

import { isNonEmptyText } from "../shared/non-empty-text.js";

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

// Only the value true offers an update, and only with an address and a digest to install it by: texts, as
// the installer takes them; a value of any other kind cannot install.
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
