// Measures of what a person sees in a screenshot: the dominant colours of a control, their contrast, the
// inks a glyph is drawn in. Colours are [red, green, blue] with 0..255 channels.

// Colours closer than this (Euclidean, in RGB) are one colour to the eye, antialiasing and rounding aside.
const SAME_COLOUR = 24;
// Histogram bins of 8 levels per channel, so that a colour's rounding noise falls into one bin.
const BIN_SHIFT = 3;
const CORE_SHARE = 0.25;

export function parseHex(text) {
    const match = /^#([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/i.exec(text);
    if (!match) throw new Error(`not a colour: ${text}`);
    return match.slice(1).map((pair) => parseInt(pair, 16));
}

export const hex = (colour) => `#${colour.map((c) => Math.round(c).toString(16).padStart(2, "0")).join("")}`;

export function distance(a, b) {
    return Math.hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

function relativeLuminance(colour) {
    const [r, g, b] = colour.map((c) => {
        const s = c / 255;
        return s <= 0.04045 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}

// The contrast ratio of two colours (1 for the same colour, 21 for black on white).
export function contrast(a, b) {
    const [light, dark] = [relativeLuminance(a), relativeLuminance(b)].sort((x, y) => y - x);
    return (light + 0.05) / (dark + 0.05);
}

// The part of the picture inside the given margins (a control's border, corners or arrow).
export function crop(picture, { left = 0, top = 0, right = 0, bottom = 0 }) {
    const width = picture.width - left - right;
    const height = picture.height - top - bottom;
    if (width <= 0 || height <= 0) throw new Error(`a ${picture.width} x ${picture.height} picture has no inside`);
    const pixels = Buffer.alloc(width * height * 4);
    for (let y = 0; y < height; y++) {
        const from = ((y + top) * picture.width + left) * 4;
        picture.pixels.copy(pixels, y * width * 4, from, from + width * 4);
    }
    return { width, height, pixels };
}

// The picture less `inset` pixels on every side.
export const inner = (picture, inset) => crop(picture, { left: inset, top: inset, right: inset, bottom: inset });

function* colours(picture) {
    for (let at = 0; at < picture.pixels.length; at += 4) {
        yield [picture.pixels[at], picture.pixels[at + 1], picture.pixels[at + 2]];
    }
}

// The bins of the colours that `keep` admits, most frequent first: {colour (the bin's mean), count}.
function histogram(picture, keep = () => true) {
    const bins = new Map();
    for (const colour of colours(picture)) {
        if (!keep(colour)) continue;
        const key = colour.map((c) => c >> BIN_SHIFT).join(",");
        const bin = bins.get(key) ?? { sum: [0, 0, 0], count: 0 };
        colour.forEach((c, i) => { bin.sum[i] += c; });
        bin.count += 1;
        bins.set(key, bin);
    }
    return [...bins.values()]
        .map((bin) => ({ colour: bin.sum.map((s) => s / bin.count), count: bin.count }))
        .sort((a, b) => b.count - a.count);
}

// A control's box colour (its most frequent colour) and its text colour, with their contrast ratio. Text
// is thin: most of its pixels are antialiased edges blending into the box, so its colour is that of the
// cores of its strokes, the quarter of the differing pixels that stand out most. No text: contrast 1.
export function textOnBox(picture) {
    const [box] = histogram(picture);
    const differing = [...colours(picture)].filter((colour) => distance(colour, box.colour) > SAME_COLOUR);
    if (differing.length === 0) return { box: hex(box.colour), text: null, contrast: 1 };
    differing.sort((a, b) => contrast(b, box.colour) - contrast(a, box.colour));
    const cores = differing.slice(0, Math.ceil(differing.length * CORE_SHARE));
    const text = [0, 1, 2].map((i) => cores.reduce((sum, colour) => sum + colour[i], 0) / cores.length);
    return { box: hex(box.colour), text: hex(text), contrast: contrast(text, box.colour) };
}

// The share of the picture's pixels that show `colour`.
export function shareOf(picture, colour) {
    let near = 0;
    for (const pixel of colours(picture)) if (distance(pixel, colour) <= SAME_COLOUR) near += 1;
    return near / (picture.width * picture.height);
}

// The distance of `colour` from the blends of `background` and `ink`: 0 for a pixel of a glyph drawn in
// one ink, antialiased edges included.
function offBlend(colour, background, ink) {
    const span = ink.map((c, i) => c - background[i]);
    const length = span.reduce((sum, c) => sum + c * c, 0);
    const along = length === 0 ? 0 : span.reduce((sum, c, i) => sum + c * (colour[i] - background[i]), 0) / length;
    const t = Math.min(1, Math.max(0, along));
    return distance(colour, background.map((c, i) => c + t * span[i]));
}

// The inks other than `ink` that a glyph on `background` shows: the colour bins, most frequent first, of
// the pixels that no blend of the background and `ink` explains.
export function otherInks(picture, background, ink) {
    return histogram(picture, (colour) => offBlend(colour, background, ink) > SAME_COLOUR)
        .map((bin) => ({ colour: hex(bin.colour), count: bin.count }));
}
