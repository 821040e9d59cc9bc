// The registered list's copy in web storage, which both pages write, beside the file that is its store of
// record.

import { errorText } from "./error-text.js";
import { isRefusalForSize, REFUSED_FOR_SIZE } from "./kept-storage.js";
import { isNonEmptyText } from "./non-empty-text.js";
import { KEY_REGISTERED } from "./storage-keys.js";

function notCachedLine(text, error) {
    const reason = isRefusalForSize(error)
        ? `too large for web storage (${text.length} characters); the pages read it from the file`
        : errorText(error);
    return `registered list not cached: ${reason}`;
}

// Web storage has a quota: a registered list too large for it stays uncached, which is reported to
// `onError` instead of stopping the page, and every page then goes by the file's text as it last read it
// from the file or wrote it there. With `readFileWhenLeftOut`, a page that finds the cache emptied so by
// another page reads the file again rather than go on with the list it knew.
export function createRegisteredCache({ api, storage, onError, readFileWhenLeftOut = false }) {
    let fileText = null;
    let lastCached = null;

    function cache(text) {
        try {
            storage.setItem(KEY_REGISTERED, text);
        } catch (error) {
            onError(notCachedLine(text, error));
        }
        lastCached = storage.getItem(KEY_REGISTERED);
    }

    // The file's text, as read from the file or written to it, goes into the cache too.
    function keepFileText(text) {
        fileText = text;
        cache(text);
    }

    // The list's text: the cache's, or the file's where the cache could not take it.
    function listText() {
        const cached = storage.getItem(KEY_REGISTERED);
        const leftOut = cached === REFUSED_FOR_SIZE;
        if (leftOut && lastCached !== REFUSED_FOR_SIZE && readFileWhenLeftOut) readFile();
        lastCached = cached;
        return leftOut && fileText !== null ? fileText : cached;
    }

    // The file's text into the cache; an empty answer or a failure leaves both as they were.
    async function readFile() {
        let answer;
        try {
            answer = await api.invoke("get_registered");
        } catch {
            return;
        }
        if (isNonEmptyText(answer)) keepFileText(answer);
    }

    return { cache, keepFileText, listText, readFile, cachedText: () => storage.getItem(KEY_REGISTERED) };
}
