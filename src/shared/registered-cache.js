// The registered list's copy in web storage, which both pages write.

import { errorText } from "./error-text.js";
import { KEY_REGISTERED } from "./storage-keys.js";

// Web storage has a quota: a registered list too large for it stays uncached, which is reported to
// `onError` instead of stopping the page; the file remains the store of record.
export function cacheRegistered(storage, text, onError) {
    try {
        storage.setItem(KEY_REGISTERED, text);
    } catch (error) {
        onError(`registered list not cached: ${errorText(error)}`);
    }
}
