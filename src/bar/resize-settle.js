// After a resize the bar folds back to its height (a snapped or maximised bar keeps its width), once the
// resize events have stopped for a moment.

export const RESIZE_SETTLE_MS = 120;

// `afterSettle` runs once the bar is folded: the attached window follows below it, the new size is saved.
export function createResizeSettle({ api, afterSettle }) {
    let resizeTimer = null;

    function onResizeEvent() {
        clearTimeout(resizeTimer);
        resizeTimer = setTimeout(settleSize, RESIZE_SETTLE_MS);
    }

    async function settleSize() {
        resizeTimer = null;
        try {
            await api.invoke("collapse_self");
        } catch {
            // the bar keeps the size it has
        }
        afterSettle();
    }

    return { onResizeEvent };
}
