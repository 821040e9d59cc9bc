// Which presses start a drag of the bar.
import { test } from "node:test";
import assert from "node:assert/strict";

import { pressStartsDrag } from "../../../src/bar/drag.js";

test("which presses start a drag", () => {
    const el = (tagName, ...classes) => ({ tagName, classes });
    const tabPath = [el("DIV", "tab", "active"), el("DIV", "tabs")];
    const cases = [
        ["the strip itself and its bottom padding", 0, [], true],
        ["the grip", 0, [el("DIV", "grip")], true],
        ["the tab strip between tabs", 0, [el("DIV", "tabs")], true],
        ["the button group's own background", 0, [el("DIV", "wctrl")], true],
        ["a tab", 0, tabPath, false],
        ["a tab's label", 0, [el("SPAN", "lbl"), ...tabPath], false],
        ["a tab's close mark", 0, [el("SPAN", "tclose"), ...tabPath], false],
        ["a tab's icon", 0, [el("IMG", "ico"), ...tabPath], false],
        ["a docking icon", 0, [el("rect"), el("svg"), el("DIV", "dock")], false],
        ["a tool button", 0, [el("DIV", "tbtn"), el("DIV", "wctrl")], false],
        ["the close button", 0, [el("DIV", "wbtn", "close"), el("DIV", "wctrl")], false],
        ["an input field", 0, [el("INPUT")], false],
        ["a text area", 0, [el("textarea")], false],
        ["a selection list", 0, [el("SELECT")], false],
        ["a link", 0, [el("SPAN"), el("A")], false],
        ["the grip, middle button", 1, [el("DIV", "grip")], false],
        ["the grip, secondary button", 2, [el("DIV", "grip")], false],
    ];
    for (const [name, button, path, expected] of cases) assert.equal(pressStartsDrag(button, path), expected, name);
});
