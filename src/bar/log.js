// The bar page's log lines, each prefixed with the label of its window.

import { invokeQuietly } from "../shared/quiet-calls.js";

// logging never breaks the page
export function createLog(api, label) {
    return function logEvent(level, message) {
        invokeQuietly(api, "log_event", { level, msg: `[${label}] ${message}` });
    };
}
