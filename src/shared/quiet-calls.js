// Calls whose failure must not stop a page: logging, window-state saves, broadcasts, event listeners.

// One call whose answer nobody waits for; a failure goes to `onError` only.
export function invokeQuietly(api, command, args = {}, onError = () => {}) {
    try {
        Promise.resolve(api.invoke(command, args)).catch(onError);
    } catch (error) {
        onError(error);
    }
}

// A failure to listen leaves the page working without that event.
export function listenQuietly(api, event, handler) {
    try {
        Promise.resolve(api.listen(event, handler)).catch(() => {});
    } catch {
        // as above
    }
}
