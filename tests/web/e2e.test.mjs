// The page in Debian's headless Chromium and Firefox: files chosen through the file input
// or dropped on the screen, keys pressed, the screen dragged, tapped and wheeled, and
// the canvas read back cell by cell against the screen the viewer must show. With
// BLATTER_SCREENSHOT_DIR set, the screens of the bundled sample are also saved there as
// PNG pictures (web/screenshots makes those in docs/).
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { join, resolve } from 'node:path';
import { after, before, beforeEach, describe, test } from 'node:test';

import {
    attribute, browsers, canvasPixels, chooseFile, chooseMadeFile, closePage, dropFile, lastRun, openPage, pagePath, press,
    pressKeypad, root, setViewport, settle, startPage, textOf, waitFor, waitForExit, waitForRun, waitForState,
} from './browser.mjs';
import { bytesOf, consoleScreen, differences, linesOf, screenText, texts, titleFor, viewerScreen } from './screens.mjs';

const crlf = lines => Buffer.from(lines.map(line => line + '\r\n').join(''), 'latin1');

async function assertScreen(page, screen, what) {
    const found = differences(await canvasPixels(page), screen);
    assert.equal(found, '', `${what}: the canvas differs from the expected screen\n${found}`);
}

async function screenshot(page, name, selector = '#screen') {
    const dir = process.env.BLATTER_SCREENSHOT_DIR;
    if (!dir || page.blatterBrowser.kind.name !== 'chromium') return;
    mkdirSync(resolve(root, dir), { recursive: true });
    const element = await page.$(selector);
    await element.screenshot({ path: resolve(root, dir, name) });
}

// "Zeile 00001 ..." lines that show every column they reach: their number, then a ruler.
function numberedLines(count, length) {
    const ruler = Array.from({ length: 255 }, (_, i) => ((i + 1) % 10 === 0 ? String((i + 1) / 10 % 10) : (i + 1) % 5 === 0 ? '+' : '.')).join('');
    return Array.from({ length: count }, (_, i) => `Zeile ${String(i + 1).padStart(5, '0')} ${ruler}`.slice(0, length));
}

const box = (page, selector) => page.$eval(selector, element => {
    const r = element.getBoundingClientRect();
    return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height };
});

// The centre of a cell of the screen, in CSS pixels of the page.
async function cellCentre(page, column, row) {
    const r = await box(page, '#screen');
    return { x: r.left + (column - 0.5) * r.width / 80, y: r.top + (row - 0.5) * r.height / 25 };
}

// Dispatches a keydown on the screen as a script can; true when the page did not cancel it.
const keyNotCancelled = (page, key, modifiers = {}) => page.evaluate((key, modifiers) =>
    document.getElementById('screen').dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true, ...modifiers })),
    key, modifiers);

for (const kind of browsers) {
    describe(`the page in ${kind.name}`, () => {
        let session, page;
        const text100 = numberedLines(100, 200), lines100 = text100.map(bytesOf);

        before(async () => ({ session, page } = await startPage(kind)));
        after(() => closePage({ session, page }));

        // A test that failed in the middle of a run leaves the next one a fresh page.
        beforeEach(async () => {
            for (const other of await session.browser.pages()) if (other !== page && other.url() !== 'about:blank') await other.close();
            await page.bringToFront();
            await setViewport(page, { width: 900, height: 600 });
            const state = await attribute(page, '#screen', 'data-state');
            if (state === 'info' || state === 'ended') return;
            await page.reload();
            await waitForState(page, 'info');
        });

        test('before a file is chosen it shows the information text', async () => {
            await assertScreen(page, consoleScreen(texts.info), 'information text');
            assert.equal(await attribute(page, '#screen', 'data-exit-code'), null);
            assert.equal(await textOf(page, '#screen-text'), screenText(consoleScreen(texts.info)));
        });

        test('the bundled sample: first frame, End, ESC, the end screen and the information text after it', async () => {
            const sample = readFileSync(join(root, 'samples/beispiel.txt'));
            const lines = linesOf([...sample]);
            const last = await lastRun(page);
            await page.click('#sample');
            await waitForRun(page, last);
            const first = viewerScreen(titleFor('beispiel.txt'), lines, 1, 1);
            await assertScreen(page, first, 'first frame');
            assert.equal(await textOf(page, '#screen-text'), screenText(first));
            assert.equal(await page.title(), 'C:\\BEISPIEL.TXT \u2013 blatter');
            await screenshot(page, 'screen-start.png');
            await press(page, 'End');
            const atEnd = viewerScreen(titleFor('beispiel.txt'), lines, lines.length, 1);
            await assertScreen(page, atEnd, 'after End');
            assert.equal(await textOf(page, '#screen-text'), screenText(atEnd));
            await screenshot(page, 'screen-end.png');
            await press(page, 'Escape');
            assert.equal(await waitForExit(page), 0);
            await assertScreen(page, consoleScreen([texts.ended, texts.endedInfo]), 'end screen');
            assert.match(await textOf(page, '#status'), /exit code 0\). Open another file/);
            assert.equal(await page.title(), 'blatter');
            // "BLATTER /?" cannot be typed here: a button runs it.
            assert.equal(await page.$eval('#info', button => button.hidden), false);
            await page.click('#info');
            await waitForState(page, 'info');
            await assertScreen(page, consoleScreen(texts.info), 'information text');
            assert.equal(await page.$eval('#info', button => button.hidden), true);
        });

        test('the key table, the keypad without NumLock, and a page that does not move', async () => {
            // A short window: the page could scroll, and must not for the viewer's keys.
            const small = await openPage(session, { width: 760, height: 300 });
            const title = titleFor('tasten.txt');
            await chooseFile(small, 'tasten.txt', crlf(text100));
            const scrolled = await small.evaluate(() => window.scrollY);
            const steps = [
                ['ArrowDown', 2, 1], ['ArrowUp', 1, 1], ['ArrowUp', 1, 1], ['PageDown', 23, 1], ['PageDown', 45, 1],
                ['PageUp', 23, 1], ['End', 100, 1], ['PageUp', 78, 1], ['Home', 1, 1], ['ArrowLeft', 1, 2],
                ['ArrowRight', 1, 1], ['ArrowRight', 1, 1], ['Control+ArrowLeft', 1, 11], ['Control+ArrowLeft', 1, 21],
                ['Control+ArrowRight', 1, 11], ['ArrowDown', 2, 11], ['Home', 1, 1], ['Control+ArrowUp', 1, 1], ['Alt+ArrowDown', 1, 1],
                ['Shift+ArrowDown', 2, 1], ['a', 2, 1], ['Space', 2, 1],
                // The keypad's keys without NumLock: the cursor keys' names from the keypad.
                [['ArrowDown', 'Numpad2', 40], 3, 1], [['ArrowUp', 'Numpad8', 38], 2, 1],
                [['PageDown', 'Numpad3', 34], 24, 1], [['PageUp', 'Numpad9', 33], 2, 1],
                [['End', 'Numpad1', 35], 100, 1], [['Home', 'Numpad7', 36], 1, 1],
                [['ArrowLeft', 'Numpad4', 37], 1, 2], [['ArrowRight', 'Numpad6', 39], 1, 1],
                [['Clear', 'Numpad5', 12], 1, 1],
            ];
            for (const [key, top, column] of steps) {
                if (Array.isArray(key)) await pressKeypad(small, ...key);
                else await press(small, key);
                await assertScreen(small, viewerScreen(title, lines100, top, column), `after ${key}`);
                assert.equal(await small.evaluate(() => window.scrollY), scrolled, `the page scrolled on ${key}`);
            }
            await press(small, 'Escape');
            assert.equal(await waitForExit(small), 0);
            assert.deepEqual(small.blatterErrors, []);
            await small.close();
        });

        test('the browser keeps its keys; the viewer\'s keys and Space are taken from it', async () => {
            await chooseFile(page, 'tasten.txt', crlf(text100));
            const ctrl = { ctrlKey: true }, alt = { altKey: true }, meta = { metaKey: true }, shift = { shiftKey: true };
            const browserKeys = [
                ['F1'], ['F5'], ['F11'], ['F12'], ['Tab'], ['Tab', shift], ['r', ctrl], ['f', ctrl], ['p', ctrl], ['l', ctrl],
                ['+', ctrl], ['-', ctrl], ['0', ctrl], ['=', ctrl], ['ArrowLeft', alt], ['ArrowRight', alt], ['ArrowLeft', meta],
                ['r', meta], ['Enter'], ['a'],
            ];
            for (const [key, modifiers] of browserKeys)
                assert.equal(await keyNotCancelled(page, key, modifiers), true, `${JSON.stringify(modifiers || {})} ${key} cancelled`);
            await settle(page);
            await assertScreen(page, viewerScreen(titleFor('tasten.txt'), lines100, 1, 1), 'after the browser\'s keys');
            const viewerKeys = [
                ['ArrowDown'], ['ArrowUp'], ['PageDown'], ['PageUp'], ['End'], ['Home'], ['ArrowLeft'], ['ArrowRight'],
                ['ArrowLeft', ctrl], ['ArrowRight', ctrl], ['ArrowDown', shift], ['Clear'], [' '],
            ];
            for (const [key, modifiers] of viewerKeys)
                assert.equal(await keyNotCancelled(page, key, modifiers), false, `${JSON.stringify(modifiers || {})} ${key} not cancelled`);
            await settle(page);
            // Down, Up, PgDn, PgUp, End, Home, Left, Right, Ctrl+Left, Ctrl+Right, Shift+Down.
            await assertScreen(page, viewerScreen(titleFor('tasten.txt'), lines100, 2, 1), 'after the viewer\'s keys');
            assert.equal(await keyNotCancelled(page, 'Escape'), false, 'ESC not cancelled');
            assert.equal(await waitForExit(page), 0);
        });

        test('Ctrl+C breaks off with exit code 255, and copies instead while text is selected', async () => {
            await chooseFile(page, 'abbruch.txt', crlf(['eins', 'zwei']));
            await page.evaluate(() => getSelection().selectAllChildren(document.getElementById('screen-text')));
            assert.equal(await keyNotCancelled(page, 'c', { ctrlKey: true }), true, 'Ctrl+C with a selection cancelled');
            await settle(page);
            assert.equal(await attribute(page, '#screen', 'data-state'), 'running');
            await page.evaluate(() => getSelection().removeAllRanges());
            await page.focus('#screen');
            await press(page, 'Control+c');
            assert.equal(await waitForExit(page), 255);
            await assertScreen(page, consoleScreen([bytesOf('^C')]), 'after Ctrl+C');
            assert.match(await textOf(page, '#status'), /broke off.*exit code 255/);
        });

        test('End on a text of 14999 lines', async () => {
            const text = numberedLines(14999, 20); // within the heap: 24 bytes a line
            await chooseFile(page, 'lang.txt', crlf(text));
            const lines = text.map(bytesOf);
            await assertScreen(page, viewerScreen(titleFor('lang.txt'), lines, 1, 1), 'first frame');
            await press(page, 'End');
            await assertScreen(page, viewerScreen(titleFor('lang.txt'), lines, 14999, 1), 'after End');
            await press(page, 'Escape');
            assert.equal(await waitForExit(page), 0);
        });

        test('sideways to column 160, and no further', async () => {
            const text = numberedLines(30, 255);
            const lines = text.map(bytesOf);
            const name = 'ein-recht-langer-dateiname-fuer-den-titel.txt';
            await chooseFile(page, name, crlf(text));
            for (let i = 0; i < 16; ++i) await press(page, 'Control+ArrowLeft');
            await assertScreen(page, viewerScreen(titleFor(name), lines, 1, 160), 'at column 160');
            await press(page, 'ArrowLeft');
            await assertScreen(page, viewerScreen(titleFor(name), lines, 1, 160), 'Left at column 160');
            await press(page, 'Escape');
            assert.equal(await waitForExit(page), 0);
        });

        test('a file over the heap: the report on the screen, plain words in the status, exit code 1', async () => {
            await chooseFile(page, 'zu-gross.txt', crlf(numberedLines(14999, 255)));
            assert.equal(await waitForExit(page), 1);
            await assertScreen(page, consoleScreen([texts.banner, texts.outOfMemory]), 'report');
            assert.match(await textOf(page, '#status'),
                         /could not show C:\\ZU-GROSS\.TXT: the text of the file does not fit into the viewer's memory of 650,000 bytes.*German \(exit code 1\)/);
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
            const screen = viewerScreen(titleFor('bytes.bin'), lines, 1, 1);
            await assertScreen(page, screen, 'all bytes');
            assert.equal(await textOf(page, '#screen-text'), screenText(screen));
            await press(page, 'Escape');
            assert.equal(await waitForExit(page), 0);
        });

        test('any name is a file: never a switch, never the runtime\'s folders, shown as a PC shows it', async () => {
            const long = 'x'.repeat(996) + '.txt';
            // The name, how the page hands it over (a file dialog cannot give some), and the title's path.
            const names = [
                ['tmp', 'C:\\TMP'], ['dev', 'C:\\DEV'], ['home', 'C:\\HOME'], ['proc', 'C:\\PROC'], ['h', 'C:\\H'],
                ['H', 'C:\\H'], ['?', 'C:\\?'], ['-h', 'C:\\-H'], ['/?', 'C:\\?', 'made'], ['.', 'C:\\UNNAMED', 'made'],
                ['..', 'C:\\UNNAMED', 'made'], ['', 'C:\\UNNAMED', 'made'], ['a/b', 'C:\\A\\B', 'made'],
                // A path's folders, as a folder's or an archive's files have them, stay below the viewer's folder.
                ['tmp/dev/null', 'C:\\TMP\\DEV\\NULL', 'made'], ['x/../../y', 'C:\\Y', 'made'], ['a//./b/', 'C:\\A\\B', 'made'],
                ['..\\..\\boot.ini', 'C:\\BOOT.INI'], ['Blätter über Bücher.txt', 'C:\\BLäTTER üBER BüCHER.TXT'],
                [long, 'C:\\' + long.toUpperCase(), 'made'],
            ];
            for (const [name, path, how] of names) {
                await (how === 'made' ? chooseMadeFile : chooseFile)(page, name, crlf([`Datei ${name.slice(0, 20)}`]));
                assert.equal(await attribute(page, '#screen', 'data-state'), 'running', `${name}: not viewed`);
                await assertScreen(page, viewerScreen(titleFor(path.slice(3)), [bytesOf(`Datei ${name.slice(0, 20)}`)], 1, 1),
                                   `the file named ${JSON.stringify(name.slice(0, 20))}`);
                assert.equal(await page.title(), `${path} \u2013 blatter`);
                await press(page, 'Escape');
                assert.equal(await waitForExit(page), 0);
            }
        });

        test('a failure around the program leaves the page ready with a plain message', async () => {
            // The runtime refuses to start: the page must not be left waiting.
            await page.evaluate(() => {
                const create = window.createBlatter;
                window.createBlatter = module => {
                    window.createBlatter = create;
                    module.preRun.push(() => { throw new Error('no room for the file'); });
                    return create(module);
                };
            });
            const last = await lastRun(page);
            await chooseFile(page, 'kaputt.txt', crlf(['eins']), { wait: false });
            await waitForState(page, 'failed');
            assert.ok(await lastRun(page) > last);
            assert.match(await textOf(page, '#status'), /could not run blatter on C:\\KAPUTT\.TXT \(.*no room for the file.*\)\. Open another file/);
            assert.equal(await page.title(), 'blatter');
            assert.equal(await page.$eval('#close', button => button.disabled), true);
            await chooseFile(page, 'heil.txt', crlf(['zwei']));
            await assertScreen(page, viewerScreen(titleFor('heil.txt'), [bytesOf('zwei')], 1, 1), 'the next file');
            await press(page, 'Escape');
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
            await press(page, 'Escape');
            assert.equal(await waitForExit(page), 0);
        });

        test('Close ends the viewer as ESC does; a file chosen or dropped while one is shown ends it, then shows', async () => {
            await chooseFile(page, 'erste.txt', crlf(text100));
            await press(page, 'PageDown');
            const ended = page.evaluate(() => new Promise(done =>
                addEventListener('blatter-run-ended', event => done(event.detail), { once: true })));
            await chooseFile(page, 'zweite.txt', crlf(['die zweite']));
            assert.deepEqual(await ended, { code: 0, name: 'C:\\ERSTE.TXT' });
            await assertScreen(page, viewerScreen(titleFor('zweite.txt'), [bytesOf('die zweite')], 1, 1), 'the file chosen');
            assert.equal(await page.title(), 'C:\\ZWEITE.TXT \u2013 blatter');
            await dropFile(page, 'dritte.txt', crlf(['die dritte']));
            await assertScreen(page, viewerScreen(titleFor('dritte.txt'), [bytesOf('die dritte')], 1, 1), 'the file dropped');
            assert.equal(await page.$eval('#close', button => button.disabled), false);
            await page.click('#close');
            assert.equal(await waitForExit(page), 0);
            await assertScreen(page, consoleScreen([texts.ended, texts.endedInfo]), 'end screen after Close');
            assert.equal(await page.$eval('#close', button => button.disabled), true);
        });

        test('Copy text copies the rows shown', async () => {
            await chooseFile(page, 'kopie.txt', crlf(['Zum Kopieren: Gr\x81\xe1e', 'zweite Zeile']));
            const copied = page.evaluate(() => new Promise(done => document.addEventListener('copy',
                event => setTimeout(() => done(event.clipboardData.getData('text/plain') || window.blatterCopied)), { once: true })));
            await page.evaluate(() => document.addEventListener('copy',
                event => { window.blatterCopied = event.clipboardData.getData('text/plain'); }, { once: true }));
            await page.click('#copy-text');
            const text = await copied;
            const screen = viewerScreen(titleFor('kopie.txt'), [bytesOf('Zum Kopieren: Gr\x81\xe1e'), bytesOf('zweite Zeile')], 1, 1);
            assert.equal(text, screenText(screen));
            assert.match(text, /Zum Kopieren: Grüße\n/);
            assert.match(await textOf(page, '#status'), /copied/);
            await press(page, 'Escape');
            assert.equal(await waitForExit(page), 0);
        });

        test('a drag moves the text with the finger, a cell a line or column', async () => {
            // Scale 1 at 900x600 (cells of 9x16), 2 at 1920x1080.
            for (const [viewport, scale] of [[{ width: 900, height: 600, touch: true }, 1],
                                             [{ width: 1920, height: 1080, touch: true }, 2]]) {
                await setViewport(page, viewport);
                await chooseFile(page, 'wischen.txt', crlf(text100));
                assert.equal((await box(page, '#screen')).width, 720 * scale);
                const drags = [
                    // from cell, to cell (columns, rows), where the view is then.
                    [[40, 20], [40, 15], 6, 1],   // finger up five rows: five lines down
                    [[40, 15], [40, 17], 4, 1],   // down two: two up
                    [[40, 12], [37, 12], 4, 4],   // left three columns: the text moves left
                    [[30, 10], [32, 4], 10, 2],   // up six, right two
                    [[10, 5], [10, 23], 1, 2],    // further down than the text goes
                ];
                for (const [from, to, top, column] of drags) {
                    const a = await cellCentre(page, ...from), b = await cellCentre(page, ...to);
                    await page.touchscreen.touchStart(a.x, a.y);
                    const steps = 4;
                    for (let i = 1; i <= steps; ++i)
                        await page.touchscreen.touchMove(a.x + (b.x - a.x) * i / steps, a.y + (b.y - a.y) * i / steps);
                    await page.touchscreen.touchEnd();
                    await settle(page);
                    await assertScreen(page, viewerScreen(titleFor('wischen.txt'), lines100, top, column),
                                       `scale ${scale}: drag from ${from} to ${to}`);
                }
                await press(page, 'Escape');
                assert.equal(await waitForExit(page), 0);
            }
        });

        test('a tap on each label of the key bar is its key', async () => {
            await setViewport(page, { width: 900, height: 600, touch: true });
            await chooseFile(page, 'tippen.txt', crlf(text100));
            // The label's column in row 25 and where the view is after the tap.
            const taps = [
                [8, '\u2191', 1, 1], [19, 'Bild\u2191', 1, 1], [20, 'Bild\u2193', 23, 1], [20, 'Bild\u2193', 45, 1],
                [19, 'Bild\u2191', 23, 1], [9, '\u2193', 24, 1], [8, '\u2191', 23, 1], [11, '\u2190', 23, 2],
                [10, '\u2192', 23, 1], [11, '\u2190', 23, 2], [29, 'Ende', 100, 2], [32, 'Ende', 100, 2],
                [24, 'Pos1', 1, 1], [27, 'Pos1', 1, 1], [11, '\u2190', 1, 2], [6, 'the bar between', 1, 2],
                [50, 'no label', 1, 2], [70, 'the status', 1, 2], [40, 'a text row', 1, 2, 10],
            ];
            let tapped = 0;
            for (const [column, label, top, viewColumn, row = 25] of taps) {
                const at = await cellCentre(page, column, row);
                // Taps by finger, every third one by mouse.
                if (++tapped % 3 === 0) await page.mouse.click(at.x, at.y);
                else await page.touchscreen.tap(at.x, at.y);
                await settle(page);
                await assertScreen(page, viewerScreen(titleFor('tippen.txt'), lines100, top, viewColumn), `after a tap on ${label}`);
            }
            const esc = await cellCentre(page, 3, 25);
            await page.touchscreen.tap(esc.x, esc.y);
            assert.equal(await waitForExit(page), 0);
        });

        test('the wheel moves three lines or columns a notch', async () => {
            await chooseFile(page, 'rad.txt', crlf(text100));
            const centre = await cellCentre(page, 40, 12);
            await page.mouse.move(centre.x, centre.y);
            const scrolled = await page.evaluate(() => window.scrollY);
            const turns = [
                // deltaX, deltaY, Shift held, where the view is then.
                [0, 100, false, 4, 1], [0, 200, false, 10, 1], [0, -100, false, 7, 1], [0, 50, false, 8, 1],
                [0, 50, false, 10, 1], [100, 0, false, 10, 4], [-100, 0, false, 10, 1], [0, 100, true, 10, 4],
                [0, -300, false, 1, 4],
            ];
            for (const [deltaX, deltaY, shift, top, column] of turns) {
                if (shift) await page.keyboard.down('Shift');
                await page.mouse.wheel({ deltaX, deltaY });
                if (shift) await page.keyboard.up('Shift');
                await waitFor(page, text => document.getElementById('screen-text').textContent.includes(text),
                              `Zl:${String(top).padStart(5, '0')} Sp:${String(column).padStart(3, '0')}`);
                await settle(page);
                await assertScreen(page, viewerScreen(titleFor('rad.txt'), lines100, top, column),
                                   `after a wheel turn of ${deltaX},${deltaY}${shift ? ' with Shift' : ''}`);
            }
            assert.equal(await page.evaluate(() => window.scrollY), scrolled, 'the page scrolled');
            await press(page, 'Escape');
            assert.equal(await waitForExit(page), 0);
        });

        test('from a static web server as from disk, with no request but the page', async () => {
            const requested = [];
            const server = createServer((request, response) => {
                requested.push(request.url);
                if (request.url !== '/blatter.html') {
                    response.writeHead(404);
                    response.end();
                    return;
                }
                response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
                response.end(readFileSync(pagePath));
            });
            await new Promise(done => server.listen(0, '127.0.0.1', done));
            try {
                const url = `http://127.0.0.1:${server.address().port}/blatter.html`;
                const served = await openPage(session, { width: 900, height: 600 }, url);
                await assertScreen(served, consoleScreen(texts.info), 'information text');
                await chooseFile(served, 'server.txt', crlf(['vom Server']));
                await assertScreen(served, viewerScreen(titleFor('server.txt'), [bytesOf('vom Server')], 1, 1), 'first frame');
                await press(served, 'Escape');
                assert.equal(await waitForExit(served), 0);
                // A browser asks for an icon after the page has loaded, if it is to ask at all.
                await new Promise(done => setTimeout(done, 500));
                assert.deepEqual(served.blatterErrors, []);
                assert.deepEqual(requested, ['/blatter.html']);
                await served.close();
            } finally {
                server.close();
            }
        });

        test('a screen that fits every window: whole device pixels where it fits, scaled to the width where not', async () => {
            // The viewport, the device pixels per CSS pixel, and the device pixels per canvas
            // pixel expected (0: scaled down to the width). At 1440x900 twice fits only where
            // the scroll bar takes no width (headless Chromium), once where it does.
            const windows = [
                [320, 568, 1, 0], [390, 844, 3, 1, true], [640, 480, 1, 0], [800, 600, 1, 1], [1280, 720, 1, 1],
                [1366, 768, 1.25, 2], [1440, 900, 1, [1, 2]], [1920, 1080, 1, 2], [1280, 720, 1.5, 2], [1280, 800, 2, 3],
                [1920, 1080, 3, 7], [1000, 400, 1, 1],
            ];
            const small = await openPage(session, { width: 900, height: 600 });
            for (const [width, height, ratio, expected, mobile = false] of windows) {
                // Chromium loads the page again when it turns into a phone's or back.
                await setViewport(small, { width, height, scale: ratio, mobile });
                await waitFor(small, () => ['info', 'running'].includes(document.getElementById('screen').dataset.state));
                if (await attribute(small, '#screen', 'data-state') !== 'running')
                    await chooseFile(small, 'fenster.txt', crlf(text100));
                const what = `${width}x${height} at ${ratio}`;
                await waitFor(small, ratio => devicePixelRatio === ratio, ratio);
                await small.evaluate(() => new Promise(done => requestAnimationFrame(() => requestAnimationFrame(done))));
                const layout = await small.evaluate(() => {
                    const rect = id => document.getElementById(id).getBoundingClientRect();
                    const ids = ['screen', 'file', 'sample', 'close', 'copy-text', 'status'];
                    return {
                        viewport: document.documentElement.clientWidth, height: innerHeight,
                        scrollWidth: document.documentElement.scrollWidth,
                        rects: Object.fromEntries(ids.map(id => [id, rect(id).toJSON()])),
                    };
                });
                const screen = layout.rects.screen;
                assert.ok(screen.left >= 0 && screen.right <= layout.viewport + 0.01, `${what}: screen outside the viewport`);
                assert.ok(layout.scrollWidth <= layout.viewport, `${what}: the page scrolls sideways (${layout.scrollWidth})`);
                assert.ok(Math.abs(screen.width / screen.height - 720 / 400) < 0.01, `${what}: screen out of shape`);
                const deviceScale = screen.width * ratio / 720;
                if (expected === 0) {
                    assert.ok(deviceScale < 1, `${what}: ${deviceScale}`);
                    assert.ok(layout.viewport - screen.width < 1, `${what}: not as wide as the window`);
                } else {
                    assert.ok([expected].flat().includes(deviceScale), `${what}: ${deviceScale} device pixels per canvas pixel`);
                    // Layout places boxes on 1/64 of a CSS pixel.
                    assert.equal(Math.abs(screen.left * ratio - Math.round(screen.left * ratio)) < ratio / 64, true,
                                 `${what}: the screen's left edge ${screen.left} is between device pixels`);
                }
                if (width >= 1280 && height >= 720)
                    for (const [id, rect] of Object.entries(layout.rects))
                        assert.ok(rect.bottom <= layout.height, `${what}: ${id} below the fold (${rect.bottom})`);
            }
            // The phone's picture for the README: the sample on a phone.
            await setViewport(small, { width: 390, height: 844, scale: 3, mobile: true });
            await waitFor(small, () => ['info', 'running'].includes(document.getElementById('screen').dataset.state));
            const last = await lastRun(small);
            await small.click('#sample');
            await waitForRun(small, last);
            await small.evaluate(() => new Promise(done => requestAnimationFrame(() => requestAnimationFrame(done))));
            if (process.env.BLATTER_SCREENSHOT_DIR && kind.name === 'chromium')
                await small.screenshot({ path: resolve(root, process.env.BLATTER_SCREENSHOT_DIR, 'screen-phone.png') });
            await small.click('#close');
            assert.equal(await waitForExit(small), 0);
            assert.deepEqual(small.blatterErrors, []);
            await small.close();
        });

        test('every text at a contrast of 4.5:1 at least, and a ring on keyboard focus', async () => {
            const contrasts = await page.evaluate(() => {
                const rgb = text => text.match(/[\d.]+/g).map(Number);
                const luminance = ([r, g, b]) => {
                    const c = [r, g, b].map(v => v / 255).map(v => (v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4));
                    return 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2];
                };
                const background = element => {
                    for (let e = element; e; e = e.parentElement) {
                        const colour = rgb(getComputedStyle(e).backgroundColor);
                        if (colour.length < 4 || colour[3] > 0) return colour.slice(0, 3);
                    }
                    return [255, 255, 255];
                };
                const found = [];
                for (const element of document.querySelectorAll('body *')) {
                    if (!element.offsetParent && element.tagName !== 'BODY') continue;
                    const own = [...element.childNodes].some(node => node.nodeType === 3 && node.textContent.trim() !== '');
                    if (!own) continue;
                    const a = luminance(rgb(getComputedStyle(element).color).slice(0, 3)), b = luminance(background(element));
                    found.push([element.id || element.tagName, (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05)]);
                }
                return found;
            });
            assert.ok(contrasts.length >= 5, JSON.stringify(contrasts));
            for (const [what, ratio] of contrasts) assert.ok(ratio >= 4.5, `${what}: contrast ${ratio.toFixed(2)}:1`);
            // Tab from the file input onwards: each control shows the ring.
            await page.focus('#sample');
            await press(page, 'Tab');
            const ring = await page.evaluate(() => {
                const focused = document.activeElement;
                const style = getComputedStyle(focused);
                return [focused.id, focused.matches(':focus-visible'), style.outlineStyle, parseFloat(style.outlineWidth)];
            });
            assert.equal(ring[1], true, `${ring[0]} without :focus-visible`);
            assert.equal(ring[2], 'solid');
            assert.ok(ring[3] >= 2);
        });
    });
}
