// Web storage as the pages rely on it. Web storage lives in the data folder, and with that folder read-only
// or full the engine takes a value without complaint and drops it soon after, so every value a page gives
// a key or reads from it is also kept in the page, and answered while the storage holds nothing for that
// key: a storage that does not keep what it is given changes nothing the user sees. The first such loss
// goes to `onLoss` with the key, once per page.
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

    // A storage that refuses the new value (its quota) must not go on answering the old one, which every
    // page would take for the current value.
    function setItem(key, value) {
        known.set(key, String(value));
        try {
            storage.setItem(key, value);
        } catch (error) {
            try {
                storage.removeItem(key);
            } catch {
                // nothing more can be done about that storage
            }
            throw error;
        }
    }

    return { getItem, setItem };
}
