// The two tabs of the settings window, each showing its panel.

export function createPanels({ doc }) {
    function selectTab(chosen) {
        for (const tab of doc.querySelectorAll(".tabstrip .tab")) {
            const selected = tab === chosen;
            tab.classList.toggle("sel", selected);
            doc.getElementById(tab.dataset.panel).hidden = !selected;
        }
    }

    function installTabs() {
        for (const tab of doc.querySelectorAll(".tabstrip .tab")) {
            tab.addEventListener("click", () => selectTab(tab));
        }
    }

    return { installTabs };
}
