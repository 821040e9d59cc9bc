// The settings page's log lines: only its script errors, at level ERROR.

import { invokeQuietly } from "../shared/quiet-calls.js";

const LOG_PREFIX = "[settings] ";

export function createLog(api) {
    return function logEvent(message) {
        invokeQuietly(api, "log_event", { level: "ERROR", msg: LOG_PREFIX + message });
    };
}
