// Drawing the tab strip: tab elements made once per window and updated in place, so a draw during a click
// never destroys the element under the pointer.

import { emptyHint } from "./tab-list.js";

const CLOSE_MARK_TOOLTIP = "이 프로그램 닫기";
const CLOSE_MARK_TEXT = "✕";

// A wheel notch scrolls 100 pixels on Windows, where the event's `deltaY` says so. WebKitGTK scales a
// notch's `deltaY` by the height of the view (about 10 pixels in the bar); there the strip scrolls by the
// notches the event counts in `wheelDeltaY`, 120 to a notch, at Windows' 100 pixels each.
export const NOTCH_SCROLL_PX = 100;
const WHEEL_DELTA_PER_NOTCH = 120;

export function wheelScroll({ deltaY, wheelDeltaY = 0 }) {
    const byNotches = (Math.abs(wheelDeltaY) / WHEEL_DELTA_PER_NOTCH) * NOTCH_SCROLL_PX;
    return Math.sign(deltaY) * Math.max(Math.abs(deltaY), byNotches);
}

export function tabClassName(hwnd, activeHwnd, attached) {
    if (hwnd !== activeHwnd) return "tab";
    return attached ? "tab active" : "tab active detached";
}

// `actions` are the tab actions a tab element triggers: onTabClick, showTabMenu and closeTarget.
export function createTabStrip({ doc, strip, tabState, getMode, setHint, clickLoss, icons, actions }) {
    const tabNodes = new Map();

    function render() {
        setHint(tabState.tabs.size === 0 ? emptyHint(getMode()) : "");
        clickLoss.rendered();
        for (const [hwnd, drawnTab] of tabNodes) {
            if (tabState.tabs.has(hwnd)) continue;
            drawnTab.node.remove();
            tabNodes.delete(hwnd);
        }
        for (const hwnd of tabState.tabOrder) {
            const tab = tabState.tabs.get(hwnd);
            if (!tab) continue;
            let drawnTab = tabNodes.get(hwnd);
            if (!drawnTab) {
                drawnTab = { node: createTabNode(hwnd), className: "tab", label: "", icon: null };
                tabNodes.set(hwnd, drawnTab);
                strip.appendChild(drawnTab.node);
            }
            updateTabNode(drawnTab, tab);
        }
    }

    function createTabNode(hwnd) {
        const node = doc.createElement("div");
        node.className = "tab";
        node.dataset.hwnd = String(hwnd);
        const icon = doc.createElement("span");
        icon.className = "ico";
        const label = doc.createElement("span");
        label.className = "lbl";
        const close = doc.createElement("span");
        close.className = "tclose";
        close.title = CLOSE_MARK_TOOLTIP;
        close.textContent = CLOSE_MARK_TEXT;
        node.append(icon, label, close);

        node.addEventListener("pointerdown", (event) => {
            if (event.button !== 0 || close.contains(event.target)) return;
            clickLoss.pressed(hwnd);
        });
        node.addEventListener("click", () => {
            clickLoss.clicked();
            actions.onTabClick(hwnd);
        });
        node.addEventListener("contextmenu", (event) => {
            event.preventDefault();
            actions.showTabMenu(hwnd);
        });
        close.addEventListener("click", (event) => {
            event.stopPropagation();
            actions.closeTarget(hwnd);
        });
        return node;
    }

    // A tab's element is written only when what it shows changes, and what it shows is kept beside it, so
    // a draw that changes nothing does not read the page either: each bar draws at every poll.
    function updateTabNode(drawnTab, tab) {
        const { node } = drawnTab;
        const className = tabClassName(tab.hwnd, tabState.activeHwnd, tabState.attached);
        if (drawnTab.className !== className) {
            node.className = className;
            drawnTab.className = className;
        }
        if (drawnTab.label !== tab.label) {
            node.title = tab.label;
            node.children[1].textContent = tab.label;
            drawnTab.label = tab.label;
        }

        icons.ensureIcon(tab.path);
        const url = icons.iconUrl(tab.path);
        if (typeof url !== "string" || drawnTab.icon === url) return;
        const image = doc.createElement("img");
        image.className = "ico";
        image.alt = "";
        image.src = url;
        node.firstElementChild.replaceWith(image);
        drawnTab.icon = url;
    }

    function onStripWheel(event) {
        if (event.deltaY === 0) return;
        strip.scrollLeft += wheelScroll(event);
        event.preventDefault();
    }

    return { render, onStripWheel };
}
