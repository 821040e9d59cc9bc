// Reads the PNG pictures WebDriver answers with (8-bit RGB or RGBA, not interlaced) into RGBA pixels.
import { inflateSync } from "node:zlib";

const SIGNATURE = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
const CHANNELS = { 2: 3, 6: 4 };

function paeth(left, up, upLeft) {
    const estimate = left + up - upLeft;
    const toLeft = Math.abs(estimate - left);
    const toUp = Math.abs(estimate - up);
    const toUpLeft = Math.abs(estimate - upLeft);
    if (toLeft <= toUp && toLeft <= toUpLeft) return left;
    return toUp <= toUpLeft ? up : upLeft;
}

// Undoes the per-row filters in place; `stride` is the bytes of one row, `step` those of one pixel.
function unfilter(data, height, stride, step) {
    const rows = Buffer.alloc(height * stride);
    for (let y = 0; y < height; y++) {
        const filter = data[y * (stride + 1)];
        const source = y * (stride + 1) + 1;
        const row = y * stride;
        for (let x = 0; x < stride; x++) {
            const left = x >= step ? rows[row + x - step] : 0;
            const up = y > 0 ? rows[row - stride + x] : 0;
            const upLeft = y > 0 && x >= step ? rows[row - stride + x - step] : 0;
            const predictor = [0, left, up, (left + up) >> 1, paeth(left, up, upLeft)][filter];
            if (predictor === undefined) throw new Error(`PNG row filter ${filter} is unknown`);
            rows[row + x] = (data[source + x] + predictor) & 0xff;
        }
    }
    return rows;
}

// {width, height, pixels}: `pixels` holds four bytes (red, green, blue, alpha) per pixel, row by row.
export function decodePng(bytes) {
    if (!bytes.subarray(0, 8).equals(SIGNATURE)) throw new Error("not a PNG picture");
    let header;
    const compressed = [];
    for (let at = 8; at < bytes.length;) {
        const length = bytes.readUInt32BE(at);
        const type = bytes.toString("latin1", at + 4, at + 8);
        const body = bytes.subarray(at + 8, at + 8 + length);
        if (type === "IHDR") header = body;
        if (type === "IDAT") compressed.push(body);
        if (type === "IEND") break;
        at += length + 12;
    }
    if (!header) throw new Error("PNG picture without header");
    const width = header.readUInt32BE(0);
    const height = header.readUInt32BE(4);
    const [depth, colourType, , , interlace] = header.subarray(8, 13);
    const step = CHANNELS[colourType];
    if (depth !== 8 || !step || interlace !== 0) {
        throw new Error(`PNG form not read here: depth ${depth}, colour type ${colourType}, interlace ${interlace}`);
    }
    const rows = unfilter(inflateSync(Buffer.concat(compressed)), height, width * step, step);
    if (step === 4) return { width, height, pixels: rows };
    const pixels = Buffer.alloc(width * height * 4, 0xff);
    for (let i = 0; i < width * height; i++) rows.copy(pixels, i * 4, i * 3, i * 3 + 3);
    return { width, height, pixels };
}
