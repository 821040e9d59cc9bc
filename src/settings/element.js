// The settings page's elements, built with createElement and textContent only.

export function elementMaker(doc) {
    return function element(tag, className, text) {
        const made = doc.createElement(tag);
        if (className) made.className = className;
        if (text !== undefined) made.textContent = text;
        return made;
    };
}
