// Where the settings page keeps the registered list: the cache the bars read, the file, and the news of a
// change that makes the bars re-read the file.

import { isNonEmptyText } from "../shared/non-empty-text.js";
import { invokeQuietly } from "../shared/quiet-calls.js";
import { cacheRegistered } from "../shared/registered-cache.js";
import { KEY_REGISTERED } from "../shared/storage-keys.js";
import { parseList } from "./registered-rows.js";

const EVENT_REGISTERED_CHANGED = "registered-changed";

export function createRegisteredStore({ api, storage, logEvent }) {
    function load() {
        return parseList(storage.getItem(KEY_REGISTERED));
    }

    // Cache first (the bars read it), then the file, then the news, so that a bar re-reading the file on
    // the event finds the new text. A cache that cannot take the text does not stop the save: the file is
    // the store of record.
    function save(list) {
        const text = JSON.stringify(list);
        cacheRegistered(storage, text, logEvent);
        invokeQuietly(api, "set_registered", { data: text });
        invokeQuietly(api, "plugin:event|emit", { event: EVENT_REGISTERED_CHANGED, payload: null });
    }

    // Unlike the bar's, this never writes the built-in defaults.
    async function hydrateRegistered() {
        let answer;
        try {
            answer = await api.invoke("get_registered");
        } catch {
            return;
        }
        if (isNonEmptyText(answer)) cacheRegistered(storage, answer, logEvent);
    }

    return { load, save, hydrateRegistered };
}
