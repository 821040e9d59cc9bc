// The edits of the registered list: every one answers a new list and leaves the old one as it was.

import { textOf } from "./outside-text.js";

const ID_PREFIX = "u";
const ID_DIGITS = 7;
const ID_RADIX = 36;

// The list held in the cache's text; anything that is no JSON array counts as an empty list.
export function parseList(text) {
    if (typeof text !== "string" || text === "") return [];
    try {
        const value = JSON.parse(text);
        return Array.isArray(value) ? value : [];
    } catch {
        return [];
    }
}

export function isRow(value) {
    return value !== null && typeof value === "object" && !Array.isArray(value);
}

export function idsOf(list) {
    return list.filter(isRow).map((row) => row.id);
}

// "u" and up to seven base-36 digits of a random fraction. An id that is taken already is drawn again: two
// rows with one id would be removed together.
export function newId(takenIds = [], random = Math.random) {
    const taken = new Set(takenIds);
    for (;;) {
        const digits = random().toString(ID_RADIX).split(".")[1] ?? "";
        const id = ID_PREFIX + digits.slice(0, ID_DIGITS);
        if (!taken.has(id)) return id;
    }
}

// The manual entry, trimmed; null when either field is blank.
export function manualEntry(name, match) {
    const trimmedName = textOf(name).trim();
    const trimmedMatch = textOf(match).trim();
    if (trimmedName === "" || trimmedMatch === "") return null;
    return { name: trimmedName, match: trimmedMatch };
}

export function withNewRow(list, { name, match }, random = Math.random) {
    return [...list, { id: newId(idsOf(list), random), name, match, enabled: true }];
}

function indexOfId(list, id) {
    return list.findIndex((row) => isRow(row) && row.id === id);
}

// Fields keep the order in which they were first set, so an edited row reads as before with the new
// fields behind.
export function updateRow(list, id, fields) {
    const index = indexOfId(list, id);
    if (index === -1) return [...list];
    const copy = [...list];
    copy[index] = { ...list[index], ...fields };
    return copy;
}

// Only false means off, so a row without the field is on and goes off.
export function toggleRow(list, id) {
    const index = indexOfId(list, id);
    if (index === -1) return [...list];
    return updateRow(list, id, { enabled: list[index].enabled === false });
}

export function removeRows(list, id) {
    return list.filter((row) => !(isRow(row) && row.id === id));
}
