// The list of registered rows with their switches, option lists and delete marks, and the manual entry.
// Every change is saved at once.

import { textOf } from "./outside-text.js";
import { isRow, manualEntry, removeRows, toggleRow, updateRow, withNewRow } from "./registered-rows.js";
import { ACTION_OPTIONS, ALIGN_OPTIONS, SIZE_OPTIONS, alignOpacity, rowPresets } from "./row-options.js";

const TEXT = Object.freeze({
    emptyList: "아직 등록된 프로그램이 없습니다. 아래에서 추가하세요.",
    matchLead: "매칭: ",
    actionLabel: "✕ 동작",
    sizeLabel: "크기",
    alignLabel: "정렬",
    switchTooltip: "감지 on/off",
    deleteTooltip: "삭제",
    deleteMark: "🗑",
});

// `renderPicker` redraws the picker, whose chips show which programs are registered.
export function createRegisteredEditor({ listNode, newName, newMatch, element, store, renderPicker }) {
    const { load, save } = store;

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

    return { render, register, add };
}
