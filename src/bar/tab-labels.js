// What a tab is called: in the registered mode after its registration, in the all mode after its process.

const LABEL_JOINER = " · ";
const TITLE_SEPARATOR = " - ";

export function labelFor(registration, title) {
    const pieces = String(title ?? "")
        .split(TITLE_SEPARATOR)
        .map((piece) => piece.trim())
        .filter((piece) => piece !== "");
    let segment;
    if (pieces.length >= 2) segment = pieces[pieces.length - 2];
    else if (pieces.length === 1) segment = pieces[0];
    else segment = registration.name;
    return `${registration.name}${LABEL_JOINER}${segment}`;
}

export function labelAll(process, title) {
    const name = String(process ?? "").replace(/\.exe$/i, "");
    let segment = "";
    if (title !== undefined && title !== null) {
        const text = String(title);
        const trimmed = text.trim();
        const cut = trimmed.indexOf(TITLE_SEPARATOR);
        segment = cut === -1 ? trimmed : trimmed.slice(0, cut);
        if (segment === "") segment = text;
    }
    return `${name}${LABEL_JOINER}${segment}`;
}
