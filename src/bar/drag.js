// Dragging the bar by its empty surface: the back end moves the bar to the cursor, at most once per display
// frame; no modal move loop.

import { errorText } from "../shared/error-text.js";
import { invokeQuietly } from "../shared/quiet-calls.js";

// Presses on these never move the bar: they belong to a control.
const NO_DRAG_CLASSES = ["tab", "tbtn", "wbtn", "dock"];
const NO_DRAG_TAGS = ["INPUT", "TEXTAREA", "SELECT", "A"];
const PRIMARY_BUTTON = 0;

// `path` runs from the pressed element up to, not including, the bar strip; each entry is
// { tagName, classes }. The grip, the empty parts of the tab strip and the strip itself are drag surface.
export function pressStartsDrag(button, path) {
    if (button !== PRIMARY_BUTTON) return false;
    return !path.some(
        ({ tagName, classes }) =>
            NO_DRAG_TAGS.includes(String(tagName).toUpperCase()) ||
            classes.some((name) => NO_DRAG_CLASSES.includes(name)),
    );
}

// While a drag runs, polls, follows and the moved and focus handlers hold still (see `isDragging`);
// `afterDrop` runs once when it ends.
export function createDrag({ api, barStrip, logEvent, afterDrop }) {
    let dragging = false;
    let dragMoveQueued = false;
    let dragPointer = null;
    let dragCount = 0;

    function isDragging() {
        return dragging;
    }

    function pressPath(target) {
        const path = [];
        for (let node = target; node && node !== barStrip; node = node.parentElement) {
            path.push({ tagName: node.tagName, classes: [...node.classList] });
        }
        return path;
    }

    async function onDragPress(event) {
        if (dragging || !pressStartsDrag(event.button, pressPath(event.target))) return;
        dragging = true;
        dragCount += 1;
        const ticket = dragCount;
        dragPointer = event.pointerId;
        try {
            barStrip.setPointerCapture(event.pointerId);
        } catch {
            // without the capture the drag still ends, see onDragMove and the blur handler
        }
        try {
            await api.invoke("begin_bar_drag");
        } catch (error) {
            logEvent("ERROR", `begin_bar_drag: ${errorText(error)}`);
            if (dragging && dragCount === ticket) {
                dragging = false;
                releaseDragCapture();
            }
        }
    }

    function onDragMove(event) {
        if (!dragging || event.pointerId !== dragPointer) return;
        // No button held: the release happened where the page could not see it.
        if (event.buttons === 0) {
            endDrag();
            return;
        }
        if (dragMoveQueued) return;
        dragMoveQueued = true;
        requestAnimationFrame(() => {
            dragMoveQueued = false;
            if (dragging) invokeQuietly(api, "bar_drag_move");
        });
    }

    function onDragRelease(event) {
        if (event.pointerId === dragPointer) endDrag();
    }

    // Also on a lost capture and on blur: a drag whose release never arrives must not stop polling and
    // following for good.
    function endDrag() {
        if (!dragging) return;
        dragging = false;
        releaseDragCapture();
        afterDrop();
    }

    function releaseDragCapture() {
        try {
            if (barStrip.hasPointerCapture(dragPointer)) barStrip.releasePointerCapture(dragPointer);
        } catch {
            // nothing was captured
        }
    }

    return { isDragging, onDragPress, onDragMove, onDragRelease, endDrag };
}
