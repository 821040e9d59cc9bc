// A diagnostic for clicks the page never receives: a press and release on one tab that produced no click
// is logged.

export function createClickLoss({ logEvent }) {
    let pendingDown = null;

    function pressed(hwnd) {
        pendingDown = { hwnd, at: Date.now(), renders: 0 };
    }

    function clicked() {
        pendingDown = null;
    }

    function rendered() {
        if (pendingDown) pendingDown.renders += 1;
    }

    function onPointerRelease(event) {
        const record = pendingDown;
        if (!record) return;
        const tab = event.target instanceof Element ? event.target.closest(".tab") : null;
        if (!tab || Number(tab.dataset.hwnd) !== record.hwnd) {
            pendingDown = null;
            return;
        }
        setTimeout(() => {
            if (pendingDown !== record) return;
            logEvent(
                "WARN",
                `tab click LOST hwnd=${record.hwnd} rendersDuring=${record.renders} age=${Date.now() - record.at}ms`,
            );
            pendingDown = null;
        }, 0);
    }

    return { pressed, clicked, rendered, onPointerRelease };
}
