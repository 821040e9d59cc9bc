// The three option lists of a registered row: what the tab's close mark does, the size and the alignment.

import { DEFAULT_OPTIONS } from "../shared/program-options.js";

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

// What a row's lists show: absent or unknown options as the bar reads them.
export function rowPresets(row) {
    return {
        closeAction: row.closeAction === "minimize" ? "minimize" : DEFAULT_OPTIONS.closeAction,
        sizeMode: row.sizeMode === "keep" ? "keep" : DEFAULT_OPTIONS.sizeMode,
        align: row.align === "center" || row.align === "right" ? row.align : DEFAULT_OPTIONS.align,
    };
}

export function alignOpacity(sizeMode) {
    return sizeMode === "keep" ? ALIGN_SHOWN : ALIGN_DIMMED;
}
