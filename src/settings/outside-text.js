// Names and matches come from a file that any program of the user can write; they are only ever shown as text.

export function textOf(value) {
    return value === undefined || value === null ? "" : String(value);
}
