// How a failure reads in a hint or a log line: the pages' commands reject with plain texts, scripts throw errors.

export function errorText(error) {
    if (typeof error === "string") return error;
    if (error && typeof error.message === "string") return error.message;
    return String(error);
}
