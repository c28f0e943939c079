// The screens the page must show, as 80x25 cells of a byte and an attribute, and the
// comparison of the canvas with them cell by cell, pixel for pixel, in the VGA font's
// glyphs and the 16 VGA colours.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';

import { buildDir, root } from './browser.mjs';

export const columns = 80, rows = 25, cellWidth = 9, cellHeight = 16, width = 720;

const vgaColours = [
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
];

// The glyph table the build made from the font: 256 glyphs of 16 rows of 9 bits.
function readFont() {
    const text = readFileSync(join(buildDir, 'generated/vga_font.cpp'), 'utf8');
    const glyphs = [...text.matchAll(/\{(0x[0-9A-F]{3}(?:, 0x[0-9A-F]{3}){15})\}/g)].map(m => m[1].split(', ').map(Number));
    if (glyphs.length !== 256) throw new Error(`vga_font.cpp: ${glyphs.length} glyphs`);
    return glyphs;
}
const font = readFont();

// The glyphs as Unicode, for messages: from the program's own code page 437 table.
const codePoints = (() => {
    const text = readFileSync(join(root, 'src/platform/cp437.cpp'), 'utf8');
    const table = text.match(/code_points\[256\]\s*=\s*\{([^}]*)\}/)[1];
    return [...table.matchAll(/0x([0-9A-Fa-f]+)/g)].map(m => parseInt(m[1], 16));
})();

// A C++ string literal's bytes ("\x81" escapes and adjacent literals joined).
function literalBytes(source) {
    const bytes = [];
    for (const [, body] of source.matchAll(/"((?:[^"\\]|\\.)*)"/g)) {
        for (let i = 0; i < body.length; ++i) {
            if (body[i] !== '\\') { bytes.push(body.charCodeAt(i)); continue; }
            const next = body[++i];
            if (next === 'x') {
                let hex = '';
                while (/[0-9A-Fa-f]/.test(body[i + 1] || '')) hex += body[++i];
                bytes.push(parseInt(hex, 16));
            } else bytes.push({ n: 10, r: 13, t: 9, '0': 0 }[next] ?? next.charCodeAt(0));
        }
    }
    return bytes;
}

// The program's texts, read from its sources, so that the screens follow their wording.
export const texts = (() => {
    const header = readFileSync(join(root, 'src/control/texts.h'), 'latin1');
    const source = readFileSync(join(root, 'src/control/texts.cpp'), 'latin1');
    const constant = (text, name) => literalBytes(text.match(new RegExp(`${name} =([^;]*);`))[1]);
    const banner = constant(source, 'banner');
    const infoBlock = source.match(/info_lines\[info_line_count\] = \{([\s\S]*?)\n\};/)[1];
    const info = infoBlock.split('\n').map(line => line.trim()).filter(line => line !== '' && !line.startsWith('//'))
        .map(line => line === 'banner,' ? banner : literalBytes(line));
    return {
        banner, info,
        outOfMemory: constant(header, 'out_of_memory'),
        ended: constant(header, 'ended'),
        endedInfo: constant(header, 'ended_info'),
    };
})();

export const bytesOf = text => [...Buffer.from(text, 'latin1')];

// Text as code page 437 bytes, as the program turns a file name into them ("?" for none).
const byteOfCodePoint = new Map(codePoints.map((point, byte) => [point, byte]).reverse());
byteOfCodePoint.set(0x20, 0x20);
export const cp437Of = text => [...text].map(c => byteOfCodePoint.get(c.codePointAt(0)) ?? 0x3F);

function blankScreen(attribute) {
    return Array.from({ length: rows }, () => Array.from({ length: columns }, () => ({ byte: 0x20, attribute })));
}

function put(screen, row, column, bytes, attribute) {
    bytes.forEach((byte, i) => { if (column + i <= columns) screen[row - 1][column - 1 + i] = { byte, attribute }; });
}

// The normal console: lines from the top, light grey on black.
export function consoleScreen(lines) {
    const screen = blankScreen(0x07);
    lines.forEach((line, i) => put(screen, i + 1, 1, line, 0x07));
    return screen;
}

const keyHelp = [0x20, ...bytesOf('ESC'), 0x20, 0xB3, 0x20, 0x18, 0x19, 0x1A, 0x1B, 0x20, 0xB3, 0x20,
                 ...bytesOf('Bild'), 0x18, 0x19, 0x20, 0xB3, 0x20, ...bytesOf('Pos1/Ende')];

// The title a PC shows for a file in the root of drive C:, shortened as the frame does.
export function titleFor(name) {
    const path = cp437Of('C:\\' + name.replace(/[a-z]/g, c => c.toUpperCase()));
    return path.length <= 30 ? path : [...path.slice(0, 2), ...bytesOf('\\...'), ...path.slice(path.length - 23)];
}

// The viewer's screen for a text (its lines as byte arrays) at a position.
export function viewerScreen(title, lines, top, column) {
    const screen = blankScreen(0x1F);
    put(screen, 1, 1, Array(80).fill(0x20), 0x30);
    put(screen, 1, 1, bytesOf(' KORNBLUM TOOLS'), 0x30);
    put(screen, 1, 9 + Math.trunc((70 - title.length) / 2), title, 0x30);
    put(screen, 1, 72, bytesOf('FREEWARE'), 0x30);
    for (let row = 2; row <= 24; ++row) {
        put(screen, row, 1, Array(80).fill(0x20), 0x1B);
        const line = lines[top + row - 3];
        if (top + row - 2 >= 1 && line) put(screen, row, 1, line.slice(column - 1, column - 1 + 79), 0x1B);
    }
    put(screen, 25, 1, Array(80).fill(0x20), 0x30);
    put(screen, 25, 1, keyHelp, 0x30);
    const status = `Zl:${String(top).padStart(5, '0')} Sp:${String(column).padStart(3, '0')} `;
    put(screen, 25, 65, bytesOf(status), 0x3E);
    return screen;
}

// A text's lines as the loader reads them: up to CR (an LF after it skipped), Ctrl+Z
// ends the text, 255 bytes at most.
export function linesOf(bytes) {
    const lines = [];
    let line = [], i = 0;
    for (; i < bytes.length && bytes[i] !== 0x1A; ++i) {
        if (bytes[i] === 0x0D) {
            lines.push(line.slice(0, 255));
            line = [];
            if (bytes[i + 1] === 0x0A) ++i;
        } else line.push(bytes[i]);
    }
    if (line.length > 0) lines.push(line.slice(0, 255));
    return lines;
}

function cellMatches(pixels, row, column, cell) {
    const fg = vgaColours[cell.attribute & 0x0F], bg = vgaColours[(cell.attribute >> 4) & 0x07];
    for (let y = 0; y < cellHeight; ++y)
        for (let x = 0; x < cellWidth; ++x) {
            const colour = (font[cell.byte][y] >> (8 - x)) & 1 ? fg : bg;
            const at = (((row - 1) * cellHeight + y) * width + (column - 1) * cellWidth + x) * 4;
            if (pixels[at] !== colour >> 16 || pixels[at + 1] !== ((colour >> 8) & 0xFF) ||
                pixels[at + 2] !== (colour & 0xFF) || pixels[at + 3] !== 0xFF) return false;
        }
    return true;
}

// What a cell of the canvas shows, for messages: a glyph and its two colours, or "?".
function describeCell(pixels, row, column) {
    const seen = new Map();
    for (let y = 0; y < cellHeight; ++y)
        for (let x = 0; x < cellWidth; ++x) {
            const at = (((row - 1) * cellHeight + y) * width + (column - 1) * cellWidth + x) * 4;
            const colour = (pixels[at] << 16) | (pixels[at + 1] << 8) | pixels[at + 2];
            seen.set(colour, (seen.get(colour) || 0) + 1);
        }
    const found = [...seen.keys()].map(c => vgaColours.indexOf(c));
    if (found.includes(-1) || found.length > 2) return '?';
    const [a, b = a] = found;
    for (const [fg, bg] of [[a, b], [b, a]])
        for (let byte = 0; byte < 256; ++byte)
            if (bg < 8 && cellMatches(pixels, row, column, { byte, attribute: (bg << 4) | fg }))
                return `${String.fromCodePoint(codePoints[byte])} (${byte.toString(16)}, ${((bg << 4) | fg).toString(16)})`;
    return '?';
}

// The cells of the canvas that differ from the screen, as lines of text; "" when none.
export function differences(pixels, screen) {
    const found = [];
    for (let row = 1; row <= rows; ++row)
        for (let column = 1; column <= columns; ++column) {
            const cell = screen[row - 1][column - 1];
            if (cellMatches(pixels, row, column, cell)) continue;
            if (found.length < 12) {
                const wanted = `${String.fromCodePoint(codePoints[cell.byte])} (${cell.byte.toString(16)}, ${cell.attribute.toString(16)})`;
                found.push(`cell ${column},${row}: wanted ${wanted}, shows ${describeCell(pixels, row, column)}`);
            } else if (found.length === 12) found.push('...');
        }
    return found.join('\n');
}

// A screen as the page's text of it: each row's glyphs without the trailing blanks, one
// line a row.
export function screenText(screen) {
    return screen.map(row => row.map(cell => String.fromCodePoint(codePoints[cell.byte])).join('').replace(/ +$/, '') + '\n')
        .join('');
}
