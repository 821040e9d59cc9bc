// A recording stand-in for the shell's page API, injected before the page scripts. Every invoke is
// recorded; replies are scripted per command:
//   { value: V }   resolve with V
//   { error: T }   reject with the text T
//   { defer: true } keep the call pending until the test settles it
//   { fn: (args) => reply }   (set from inside the page) compute one of the above per call
// Given `windows` (the labels of the shell's windows), and unless scripted, a window table answers
// "plugin:window|get_all_windows" (the labels), "plugin:webview|create_webview_window" (adds the label,
// refuses one that exists) and "plugin:window|close" (removes it). Any other command without a script
// rejects as the shell rejects unknown names.
// As the shell's page API does, a call's arguments travel as JSON text, so they arrive as JSON carries them
// (a member JSON cannot write arrives not at all), and a reply arrives as JSON data, late or at once.
// Runs inside the page: it must not use anything from its module.
export function pageApiStandIn({ label, storage, replies, windows }) {
    if (!sessionStorage.getItem("standIn.seeded")) {
        sessionStorage.setItem("standIn.seeded", "1");
        localStorage.clear();
        for (const [key, value] of Object.entries(storage)) localStorage.setItem(key, value);
    }

    const calls = [];
    const scripted = new Map(Object.entries(replies));
    const pending = [];
    const listeners = new Map();
    const windowLabels = [...(windows ?? [])];

    const shellWindows = !windows
        ? {}
        : {
              "plugin:window|get_all_windows": () => [...windowLabels],
              "plugin:webview|create_webview_window": ({ options }) => {
                  if (windowLabels.includes(options.label)) throw `a window labelled ${options.label} exists already`;
                  windowLabels.push(options.label);
                  return null;
              },
              "plugin:window|close": ({ label: closing }) => {
                  const index = windowLabels.indexOf(closing);
                  if (index !== -1) windowLabels.splice(index, 1);
                  return null;
              },
          };

    // What the program receives of the arguments: JSON text, written member by member when one cannot be.
    function sent(args) {
        if (args instanceof ArrayBuffer || ArrayBuffer.isView(args)) return structuredClone(args);
        try {
            return JSON.parse(JSON.stringify(args));
        } catch (failure) {
            if (args === null || typeof args !== "object" || Array.isArray(args)) throw failure;
        }
        const written = {};
        for (const key of Object.keys(args)) {
            try {
                const text = JSON.stringify(args[key]);
                if (text !== undefined) written[key] = JSON.parse(text);
            } catch (_) {
                // left out, as the program reads no such member
            }
        }
        return written;
    }
    const asData = (value) => (value === undefined ? null : JSON.parse(JSON.stringify(value)));
    const asText = (failure) =>
        typeof failure === "string" ? failure : String((failure && failure.message) || failure);

    function answer(reply, args) {
        const resolved = typeof reply.fn === "function" ? reply.fn(args) : reply;
        if (resolved.defer) return null;
        if ("error" in resolved) return Promise.reject(resolved.error);
        return Promise.resolve(asData(resolved.value));
    }

    const api = Object.freeze({
        label,
        invoke(command, args = {}) {
            let call;
            try {
                call = { command, args: sent(args) };
            } catch (failure) {
                return Promise.reject(asText(failure));
            }
            calls.push(call);
            if (!scripted.has(command)) {
                if (!(command in shellWindows)) return Promise.reject(`Command ${command} not found`);
                try {
                    return Promise.resolve(asData(shellWindows[command](call.args)));
                } catch (text) {
                    return Promise.reject(text);
                }
            }
            const settled = answer(scripted.get(command), call.args);
            if (settled) return settled;
            return new Promise((resolve, reject) => pending.push({ call, resolve, reject }));
        },
        listen(event, handler) {
            if (!listeners.has(event)) listeners.set(event, new Set());
            listeners.get(event).add(handler);
            return Promise.resolve(() => listeners.get(event).delete(handler));
        },
    });
    Object.defineProperty(window, "__NIVOLET__", { value: api, enumerable: true });

    function takePending(command, index) {
        const matching = pending.filter((entry) => entry.call.command === command);
        const entry = matching[index];
        if (!entry) throw new Error(`no pending ${command} #${index}`);
        pending.splice(pending.indexOf(entry), 1);
        return entry;
    }

    window.__standIn = {
        calls,
        callsOf: (command) => calls.filter((call) => call.command === command).map((call) => call.args),
        commands: () => calls.map((call) => call.command),
        reply: (command, reply) => scripted.set(command, reply),
        pendingCount: (command) => pending.filter((entry) => entry.call.command === command).length,
        resolve: (command, index, value) => takePending(command, index).resolve(asData(value)),
        reject: (command, index, text) => takePending(command, index).reject(text),
        listenerCount: (event) => listeners.get(event)?.size ?? 0,
        windows: () => [...windowLabels],
        emit: (event, payload = null) => {
            for (const handler of listeners.get(event) ?? []) handler(payload);
        },
    };
}
