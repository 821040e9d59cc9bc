// Stored values and replies the pages act on only when they are real texts.

export function isNonEmptyText(value) {
    return typeof value === "string" && value !== "";
}
