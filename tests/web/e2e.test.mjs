// The page in Debian's headless Chromium: files chosen through the file input or dropped
// on the screen, keys pressed, and the canvas read back cell by cell against the screen
// the viewer must show. With BLATTER_SCREENSHOT_DIR set, the screens of the bundled
// sample are also saved there as PNG pictures (web/screenshots makes those in docs/).
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { join, resolve } from 'node:path';
import { after, before, beforeEach, describe, test } from 'node:test';

import { canvasPixels, chooseFile, dropFile, lastRun, launch, openPage, pagePath, pressKeypad, root, waitForExit, waitForRun }
    from './browser.mjs';
import { bytesOf, consoleScreen, differences, linesOf, texts, titleFor, viewerScreen } from './screens.mjs';

const crlf = lines => Buffer.from(lines.map(line => line + '\r\n').join(''), 'latin1');

async function assertScreen(page, screen, what) {
    const found = differences(await canvasPixels(page), screen);
    assert.equal(found, '', `${what}: the canvas differs from the expected screen\n${found}`);
}

async function screenshot(page, name) {
    const dir = process.env.BLATTER_SCREENSHOT_DIR;
    if (!dir) return;
    mkdirSync(resolve(root, dir), { recursive: true });
    await page.locator('#screen').screenshot({ path: resolve(root, dir, name) });
}

// "Zeile 00001 ..." lines that show every column they reach: their number, then a ruler.
function numberedLines(count, length) {
    const ruler = Array.from({ length: 255 }, (_, i) => ((i + 1) % 10 === 0 ? String((i + 1) / 10 % 10) : (i + 1) % 5 === 0 ? '+' : '.')).join('');
    return Array.from({ length: count }, (_, i) => `Zeile ${String(i + 1).padStart(5, '0')} ${ruler}`.slice(0, length));
}

let chromium, page;

before(async () => {
    chromium = await launch();
    page = await openPage(chromium.browser);
});
after(async () => {
    assert.deepEqual(page.blatterErrors, [], 'errors on the page');
    await chromium.close();
});

describe('the page', () => {
    // A test that failed in the middle of a run leaves the next one a fresh page.
    beforeEach(async () => {
        if (await page.getAttribute('#screen', 'data-state') !== 'running') return;
        await page.reload();
        await page.waitForFunction(() => document.getElementById('screen').dataset.state === 'info');
    });

    test('before a file is chosen it shows the information text', async () => {
        await assertScreen(page, consoleScreen(texts.info), 'information text');
        assert.equal(await page.getAttribute('#screen', 'data-exit-code'), null);
    });

    test('the bundled sample: first frame, End, ESC and the end screen', async () => {
        const sample = readFileSync(join(root, 'samples/beispiel.txt'));
        const lines = linesOf([...sample]);
        const last = await lastRun(page);
        await page.click('#sample');
        await waitForRun(page, last);
        await assertScreen(page, viewerScreen(titleFor('beispiel.txt'), lines, 1, 1), 'first frame');
        await screenshot(page, 'screen-start.png');
        await page.keyboard.press('End');
        await assertScreen(page, viewerScreen(titleFor('beispiel.txt'), lines, lines.length, 1), 'after End');
        await screenshot(page, 'screen-end.png');
        await page.keyboard.press('Escape');
        assert.equal(await waitForExit(page), 0);
        await assertScreen(page, consoleScreen([texts.ended, texts.endedInfo]), 'end screen');
        assert.match(await page.textContent('#status'), /another file/);
    });

    test('the key table, the keypad without NumLock, and a page that does not move', async () => {
        // A short window: the page could scroll, and must not for the viewer's keys.
        const small = await openPage(chromium.browser, { width: 760, height: 300 });
        const text = numberedLines(100, 200);
        const lines = text.map(bytesOf);
        const title = titleFor('tasten.txt');
        await chooseFile(small, 'tasten.txt', crlf(text));
        const scrolled = await small.evaluate(() => window.scrollY);
        const steps = [
            ['ArrowDown', 2, 1], ['ArrowUp', 1, 1], ['ArrowUp', 1, 1], ['PageDown', 23, 1], ['PageDown', 45, 1],
            ['PageUp', 23, 1], ['End', 100, 1], ['PageUp', 78, 1], ['Home', 1, 1], ['ArrowLeft', 1, 2],
            ['ArrowRight', 1, 1], ['ArrowRight', 1, 1], ['Control+ArrowLeft', 1, 11], ['Control+ArrowLeft', 1, 21],
            ['Control+ArrowRight', 1, 11], ['ArrowDown', 2, 11], ['Home', 1, 1], ['Control+ArrowUp', 1, 1], ['Alt+ArrowDown', 1, 1],
            ['Shift+ArrowDown', 2, 1], ['a', 2, 1], ['F1', 2, 1], ['Space', 2, 1], ['Tab', 2, 1],
            // The keypad's keys without NumLock: the cursor keys' names from the keypad.
            [['ArrowDown', 'Numpad2', 40], 3, 1], [['ArrowUp', 'Numpad8', 38], 2, 1],
            [['PageDown', 'Numpad3', 34], 24, 1], [['PageUp', 'Numpad9', 33], 2, 1],
            [['End', 'Numpad1', 35], 100, 1], [['Home', 'Numpad7', 36], 1, 1],
            [['ArrowLeft', 'Numpad4', 37], 1, 2], [['ArrowRight', 'Numpad6', 39], 1, 1],
            [['Clear', 'Numpad5', 12], 1, 1],
        ];
        for (const [key, top, column] of steps) {
            if (Array.isArray(key)) await pressKeypad(small, ...key);
            else await small.keyboard.press(key);
            await assertScreen(small, viewerScreen(title, lines, top, column), `after ${key}`);
            assert.equal(await small.evaluate(() => window.scrollY), scrolled, `the page scrolled on ${key}`);
        }
        await small.keyboard.press('Escape');
        assert.equal(await waitForExit(small), 0);
        assert.deepEqual(small.blatterErrors, []);
        await small.close();
    });

    test('End on a text of 14999 lines', async () => {
        const text = numberedLines(14999, 20); // within the heap: 24 bytes a line
        await chooseFile(page, 'lang.txt', crlf(text));
        const lines = text.map(bytesOf);
        await assertScreen(page, viewerScreen(titleFor('lang.txt'), lines, 1, 1), 'first frame');
        await page.keyboard.press('End');
        await assertScreen(page, viewerScreen(titleFor('lang.txt'), lines, 14999, 1), 'after End');
        await page.keyboard.press('Escape');
        assert.equal(await waitForExit(page), 0);
    });

    test('sideways to column 160, and no further', async () => {
        const text = numberedLines(30, 255);
        const lines = text.map(bytesOf);
        const name = 'ein-recht-langer-dateiname-fuer-den-titel.txt';
        await chooseFile(page, name, crlf(text));
        for (let i = 0; i < 16; ++i) await page.keyboard.press('Control+ArrowLeft');
        await assertScreen(page, viewerScreen(titleFor(name), lines, 1, 160), 'at column 160');
        await page.keyboard.press('ArrowLeft');
        await assertScreen(page, viewerScreen(titleFor(name), lines, 1, 160), 'Left at column 160');
        await page.keyboard.press('Escape');
        assert.equal(await waitForExit(page), 0);
    });

    test('Ctrl+C breaks off with exit code 255', async () => {
        await chooseFile(page, 'abbruch.txt', crlf(['eins', 'zwei']));
        await page.keyboard.press('Control+c');
        assert.equal(await waitForExit(page), 255);
        await assertScreen(page, consoleScreen([bytesOf('^C')]), 'after Ctrl+C');
    });

    test('a file over the heap: the report on the console, exit code 1', async () => {
        await chooseFile(page, 'zu-gross.txt', crlf(numberedLines(14999, 255)));
        assert.equal(await waitForExit(page), 1);
        await assertScreen(page, consoleScreen([texts.banner, texts.outOfMemory]), 'report');
    });

    test('all 256 byte values: CR ends a line, Ctrl+Z the text, every other byte is its glyph', async () => {
        const bytes = [];
        for (let first = 0; first < 256; first += 64) {
            for (let byte = first; byte < first + 64; ++byte) if (byte !== 0x0D && byte !== 0x1A) bytes.push(byte);
            bytes.push(0x0D, 0x0A);
        }
        bytes.push(0x1A, ...bytesOf('never shown\r\n'));
        const lines = linesOf(bytes);
        assert.equal(lines.length, 4);
        await chooseFile(page, 'bytes.bin', bytes);
        await assertScreen(page, viewerScreen(titleFor('bytes.bin'), lines, 1, 1), 'all bytes');
        await page.keyboard.press('Escape');
        assert.equal(await waitForExit(page), 0);
    });

    test('a dropped file, viewed from a clean start after the last run', async () => {
        // Only a-z are upper-cased in the title; the name's other letters are its code page 437 glyphs.
        const name = 'Blätter über Bücher.txt';
        assert.deepEqual(titleFor(name), [...bytesOf('C:\\BL'), 0x84, ...bytesOf('TTER '), 0x81, ...bytesOf('BER B'), 0x81,
                                          ...bytesOf('CHER.TXT')]);
        await dropFile(page, name, crlf(['Fallen gelassen', 'zweite Zeile']));
        await assertScreen(page, viewerScreen(titleFor(name), [bytesOf('Fallen gelassen'), bytesOf('zweite Zeile')], 1, 1),
                           'dropped file');
        await page.keyboard.press('Escape');
        assert.equal(await waitForExit(page), 0);
    });

    test('from a static web server as from disk', async () => {
        const server = createServer((request, response) => {
            response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
            response.end(readFileSync(pagePath));
        });
        await new Promise(done => server.listen(0, '127.0.0.1', done));
        try {
            const url = `http://127.0.0.1:${server.address().port}/blatter.html`;
            const served = await openPage(chromium.browser, { width: 900, height: 600 }, url);
            await assertScreen(served, consoleScreen(texts.info), 'information text');
            await chooseFile(served, 'server.txt', crlf(['vom Server']));
            await assertScreen(served, viewerScreen(titleFor('server.txt'), [bytesOf('vom Server')], 1, 1), 'first frame');
            await served.keyboard.press('Escape');
            assert.equal(await waitForExit(served), 0);
            assert.deepEqual(served.blatterErrors, []);
            await served.close();
        } finally {
            server.close();
        }
    });

    test('the screen is 720x400 CSS pixels below a viewport of 1440x800, whole multiples above', async () => {
        for (const [width, height, scale] of [[1439, 900, 1], [1500, 799, 1], [1440, 800, 2], [2200, 1300, 3]]) {
            await page.setViewportSize({ width, height });
            // The page fits its screen on the resize event, which comes with the next frame.
            await page.waitForFunction(w => document.getElementById('screen').getBoundingClientRect().width === w, 720 * scale,
                                       { timeout: 2000 }).catch(() => {});
            const box = await page.evaluate(() => {
                const r = document.getElementById('screen').getBoundingClientRect();
                return [r.width, r.height];
            });
            assert.deepEqual(box, [720 * scale, 400 * scale], `viewport ${width}x${height}`);
        }
        await page.setViewportSize({ width: 900, height: 600 });
    });
});
