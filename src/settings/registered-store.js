// Where the settings page keeps the registered list: the cache the bars read, the file, and the news of a
// change that makes the bars re-read the file.

import { invokeQuietly } from "../shared/quiet-calls.js";
import { createRegisteredCache } from "../shared/registered-cache.js";
import { parseList } from "./registered-rows.js";

const EVENT_REGISTERED_CHANGED = "registered-changed";

export function createRegisteredStore({ api, storage, logEvent }) {
    const registered = createRegisteredCache({ api, storage, onError: logEvent });

    function load() {
        return parseList(registered.listText());
    }

    // Cache first (the bars read it), then the file, then the news, so that a bar re-reading the file on
    // the event finds the new text. A cache that cannot take the text does not stop the save: the file is
    // the store of record.
    function save(list) {
        const text = JSON.stringify(list);
        registered.keepFileText(text);
        invokeQuietly(api, "set_registered", { data: text });
        invokeQuietly(api, "plugin:event|emit", { event: EVENT_REGISTERED_CHANGED, payload: null });
    }

    // Unlike the bar's, this never writes the built-in defaults.
    return { load, save, hydrateRegistered: registered.readFile };
}
