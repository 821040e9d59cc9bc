// Web storage as the pages rely on it. Web storage lives in the data folder, and with that folder read-only
// or full the engine takes a value without complaint and drops it soon after, so every value a page gives
// a key or reads from it is also kept in the page, and answered while the storage holds nothing for that
// key: a storage that does not keep what it is given changes nothing the user sees. The first such loss
// goes to `onLoss` with the key, once per page.

// What a key holds once the storage has refused a value for its size: the empty text every page reads as
// "no value here", so that no page takes the old value for the current one, nor the key for a lost one.
export const REFUSED_FOR_SIZE = "";

export function isRefusalForSize(error) {
    return error?.name === "QuotaExceededError";
}

export function keptStorage(storage, onLoss) {
    const known = new Map();
    let lossReported = false;

    function getItem(key) {
        let stored = null;
        try {
            stored = storage.getItem(key);
        } catch {
            // an unreadable storage holds nothing
        }
        if (stored !== null) {
            known.set(key, stored);
            return stored;
        }
        if (!known.has(key)) return null;
        if (!lossReported) {
            lossReported = true;
            onLoss(key);
        }
        return known.get(key);
    }

    // A refused value is thrown for, and the old one answers in no page: a value too large for the storage
    // leaves the key empty for every page; a storage that refuses every value leaves this page its own copy.
    function setItem(key, value) {
        try {
            storage.setItem(key, value);
            known.set(key, String(value));
        } catch (error) {
            known.set(key, isRefusalForSize(error) ? REFUSED_FOR_SIZE : String(value));
            try {
                storage.removeItem(key);
                if (isRefusalForSize(error)) storage.setItem(key, REFUSED_FOR_SIZE);
            } catch {
                // nothing more can be done about that storage
            }
            throw error;
        }
    }

    return { getItem, setItem };
}
