// The weight of the tab labels, chosen in the settings page and drawn by the bars.

const DEFAULT_WEIGHT = "500";

// The stored tab-label weight, or 500 when absent or empty.
export function tabWeight(stored) {
    return typeof stored === "string" && stored !== "" ? stored : DEFAULT_WEIGHT;
}
