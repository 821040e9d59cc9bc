// The bar page's parts wired to the page API, the document and web storage. Nothing starts here: the
// start-up sequence runs the returned functions.

import { keptStorage } from "../shared/kept-storage.js";
import { createAttach } from "./attach.js";
import { createBars } from "./bars.js";
import { createClickLoss } from "./click-loss.js";
import { createCloseTab } from "./close-tab.js";
import { createDrag } from "./drag.js";
import { createFocusLog } from "./focus-log.js";
import { createFollow } from "./follow.js";
import { createHintLine } from "./hint-line.js";
import { createLog } from "./log.js";
import { createMode, nextMode } from "./mode.js";
import { createPoll } from "./poll.js";
import { createRegisteredList } from "./registered-list.js";
import { createResizeSettle } from "./resize-settle.js";
import { createTabIcons } from "./tab-icons.js";
import { createTabMenu } from "./tab-menu.js";
import { createTabState } from "./tab-state.js";
import { createTabStrip } from "./tab-strip.js";
import { createThemeApplier } from "./theme.js";
import { warmupGate } from "./warmup-gate.js";
import { createWindowControls } from "./window-controls.js";
import { createWindowState } from "./window-state.js";

function sleep(ms) {
    return new Promise((resolve) => setTimeout(resolve, ms));
}

export function createBarPage(api, doc, webStorage) {
    const WIN_LABEL = api.label;
    const barStrip = doc.querySelector(".tabbar");
    const strip = doc.getElementById("tabs");

    const logEvent = createLog(api, WIN_LABEL);
    const storage = keptStorage(webStorage, (key) =>
        logEvent("WARN", `web storage does not keep what it is given (${key}); the bar goes on with its own copy`),
    );
    const setHint = createHintLine(doc.getElementById("hint"));
    const registered = createRegisteredList({ api, storage, logEvent });
    const { loadRegistered } = registered;
    const mode = createMode({ storage, modeButton: doc.getElementById("mode") });
    const applyTheme = createThemeApplier({ doc, storage, label: WIN_LABEL });
    const tabState = createTabState();
    const windowState = createWindowState(api);

    // The parts below call one another; each call goes through these names, bound once all exist.
    const render = () => tabStrip.render();
    const follow = () => following.follow();
    const isDragging = () => drag.isDragging();
    const followAndSave = () => {
        follow();
        windowState.saveState();
    };

    const clickLoss = createClickLoss({ logEvent });
    const icons = createTabIcons({ api, onIcon: render });
    const following = createFollow({ api, tabState, isDragging, render });
    const tabActions = {
        onTabClick: createAttach({ api, tabState, loadRegistered, logEvent, setHint, render }),
        closeTarget: createCloseTab({ api, tabState, loadRegistered, logEvent, setHint, render }),
        showTabMenu: createTabMenu({ api, tabState, setHint }),
    };
    const tabStrip = createTabStrip({
        doc,
        strip,
        tabState,
        getMode: mode.getMode,
        setHint,
        clickLoss,
        icons,
        actions: tabActions,
    });
    const drag = createDrag({ api, barStrip, logEvent, afterDrop: followAndSave });
    const poll = createPoll({
        api,
        tabState,
        isDragging,
        setHint,
        applyTheme,
        mode,
        loadRegistered,
        render,
        detectDetach: following.detectDetach,
    });
    const controls = createWindowControls({
        api,
        label: WIN_LABEL,
        logEvent,
        setHint,
        follow,
        afterPlacement: followAndSave,
    });
    const resize = createResizeSettle({ api, afterSettle: followAndSave });
    const bars = createBars({
        api,
        storage,
        label: WIN_LABEL,
        setHint,
        saveStateNow: windowState.saveStateNow,
        sleep,
    });

    function onModeClick() {
        mode.setMode(nextMode(mode.getMode()));
        poll();
    }

    function onMoved() {
        if (isDragging()) return;
        followAndSave();
    }

    function runWarmupGate() {
        return warmupGate({ invoke: (command) => api.invoke(command), sleep, now: Date.now, setHint, logEvent });
    }

    return {
        WIN_LABEL,
        barStrip,
        strip,
        logEvent,
        hydrateRegistered: registered.hydrateRegistered,
        refreshRegistered: registered.refreshRegistered,
        updateModeBtn: mode.updateModeBtn,
        applyTheme,
        poll,
        onPointerRelease: clickLoss.onPointerRelease,
        onStripWheel: tabStrip.onStripWheel,
        onModeClick,
        ...controls,
        onResizeEvent: resize.onResizeEvent,
        onMoved,
        onFocusChanged: createFocusLog({ isDragging, logEvent }),
        onDragPress: drag.onDragPress,
        onDragMove: drag.onDragMove,
        onDragRelease: drag.onDragRelease,
        endDrag: drag.endDrag,
        saveStateNow: windowState.saveStateNow,
        ...bars,
        runWarmupGate,
    };
}
