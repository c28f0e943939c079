// The page with several files at once, in Debian's headless Chromium and Firefox: files
// chosen together, a folder, a drop, ZIP archives made by Python's zipfile, and a file
// named in the address. The list is driven by keys and taps, each file it runs read back
// from the canvas, and every run must bring the list back with the focus on the file
// just read.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { after, before, beforeEach, describe, test } from 'node:test';

import {
    attribute, browsers, canvasPixels, chooseFile, closePage, lastRun, pagePath, press, root, setViewport, startPage, textOf, waitFor,
    waitForExit, waitForRun, waitForState,
} from './browser.mjs';
import { bytesOf, consoleScreen, differences, linesOf, texts, titleFor, viewerScreen } from './screens.mjs';

const folder = mkdtempSync(join(tmpdir(), 'blatter-archives-'));
const manifest = JSON.parse(execFileSync('python3', [join(root, 'tests/web/make_zips.py'), folder], { encoding: 'utf8' }));
const archive = name => readFileSync(join(folder, name));
const crlf = lines => Buffer.from(lines.map(line => line + '\r\n').join(''), 'latin1');
// The title of a file at a path: its folders as a PC names them.
const titleOf = path => titleFor(path.replaceAll('/', '\\'));

async function assertScreen(page, screen, what) {
    const found = differences(await canvasPixels(page), screen);
    assert.equal(found, '', `${what}: the canvas differs from the expected screen\n${found}`);
}

const listed = page => page.evaluate(() => Number(document.getElementById('files').dataset.listed || 0));

// Waits for a list after the last one, and gives its rows as [path, size, date, note].
async function waitForList(page, last) {
    await waitFor(page, last => {
        const files = document.getElementById('files');
        return Number(files.dataset.listed || 0) > last && !files.hidden;
    }, last);
    return rowsOf(page);
}

// Drops files (a [name, bytes] each) onto the screen as a script can: without entries.
const drop = (page, files) => page.evaluate(files => {
    const transfer = new DataTransfer();
    for (const [name, content] of files) transfer.items.add(new File([Uint8Array.from(atob(content), c => c.charCodeAt(0))], name));
    const canvas = document.getElementById('screen');
    canvas.dispatchEvent(new DragEvent('dragover', { dataTransfer: transfer, bubbles: true, cancelable: true }));
    canvas.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
}, files.map(([name, bytes]) => [name, Buffer.from(bytes).toString('base64')]));

// The detail of the next run's end.
const nextEnd = page => page.evaluate(() => new Promise(done =>
    addEventListener('blatter-run-ended', event => done(event.detail), { once: true })));

const rowsOf = page => page.evaluate(() => [...document.querySelectorAll('#files button')].map(button =>
    ['path', 'size', 'date', 'note'].map(part => button.querySelector('.' + part).textContent)));

const focused = page => page.evaluate(() => {
    const button = document.activeElement;
    return button && button.closest('#files') ? button.querySelector('.path').textContent : null;
});

// Puts files (a [name, bytes] each) into a folder of their own and gives their paths.
function filesOnDisk(page, files) {
    const dir = mkdtempSync(join(page.blatterBrowser.files, 'files-'));
    return files.map(([name, bytes]) => {
        writeFileSync(join(dir, name), bytes);
        return join(dir, name);
    });
}

// Gives an input the paths, as the browser's file dialog does.
async function upload(page, selector, paths) {
    const input = await page.$(selector);
    await input.uploadFile(...paths);
    await input.dispose();
}

async function choose(page, files) {
    const last = await listed(page);
    await upload(page, '#file', filesOnDisk(page, files));
    return waitForList(page, last);
}

// Moves the list's focus to a path with Up and Down.
async function moveTo(page, path) {
    const paths = (await rowsOf(page)).map(row => row[0]);
    const to = paths.indexOf(path);
    assert.notEqual(to, -1, `${path} in the list`);
    let at = paths.indexOf(await focused(page));
    for (; at < to; ++at) await page.keyboard.press('ArrowDown');
    for (; at > to; --at) await page.keyboard.press('ArrowUp');
    assert.equal(await focused(page), path);
}

// Opens a path of the list with Up, Down and Enter.
async function openByKeys(page, path) {
    await moveTo(page, path);
    const last = await lastRun(page);
    await page.keyboard.press('Enter');
    await waitForRun(page, last);
}

// A tap as a touch screen gives it, through the browser's own touch input.
async function tap(page, path) {
    const box = await page.evaluate(path => {
        const button = [...document.querySelectorAll('#files button')].find(b => b.querySelector('.path').textContent === path);
        button.scrollIntoView({ block: 'center' });
        const r = button.getBoundingClientRect();
        return { x: r.x + r.width / 2, y: r.y + r.height / 2 };
    }, path);
    await page.touchscreen.tap(box.x, box.y);
}

// The list is back after a run, the focus on the file just read.
async function assertBackAt(page, path) {
    await waitFor(page, () => !document.getElementById('files').hidden);
    assert.equal(await focused(page), path, 'the focus after the run');
}

const dosPaths = [
    'BZIP2.TXT', 'FILE_ID.DIZ', 'GEHEIM.TXT', 'Gr\u00f6\u00dfe.txt', 'KAPUTT.TXT', 'KAPUTT2.TXT', 'LEER.TXT', 'LIESMICH.TXT',
    'README.TXT', 'RIESIG.TXT', '\u00dcBER.TXT', 'DOCS/HANDBUCH.TXT', 'DOCS/TEIL1/KAPITEL.TXT',
];

after(() => rmSync(folder, { recursive: true, force: true }));

for (const kind of browsers) {
    describe(`the file list in ${kind.name}`, () => {
        let session, page;

        before(async () => ({ session, page } = await startPage(kind)));
        after(() => closePage({ session, page }));

        describe('several files and archives', () => {
            // A test that failed in the middle of a run leaves the next one a fresh page.
            beforeEach(async () => {
                await page.bringToFront();
                await setViewport(page, { width: 900, height: 600 });
                if (await attribute(page, '#screen', 'data-state') !== 'running') return;
                await page.reload();
                await waitForState(page, 'info');
            });

            test('a ZIP chosen alone, known by its contents: its members in folder order, with size, date and what cannot be read', async () => {
                const rows = await choose(page, [['ARCHIV.DAT', archive('dos.zip')]]);
                assert.deepEqual(rows.map(row => row[0]), dosPaths);
                const row = path => rows.find(r => r[0] === path);
                assert.deepEqual(row('README.TXT'), ['README.TXT', '2,040 bytes', '1994-03-12 10:04', '']);
                assert.deepEqual(row('LEER.TXT').slice(1, 3), ['0 bytes', '1994-03-12 10:04']);
                assert.match(row('GEHEIM.TXT')[3], /encrypted/);
                assert.match(row('BZIP2.TXT')[3], /method this page cannot unpack \(bzip2\)/);
                assert.deepEqual(row('RIESIG.TXT').slice(1), ['4,294,967,296 bytes', '1994-03-12 10:04',
                                                              'It is 4 GiB unpacked, over the 64 MiB this page unpacks.']);
                assert.equal(await focused(page), 'BZIP2.TXT');
                assert.match(await textOf(page, '#status'), /ARCHIV\.DAT: 13 files, 3 of them not readable here/);
            });

            test('members run from the list by keys, each ended by ESC, back to the list at that member', async () => {
                await choose(page, [['dos.zip', archive('dos.zip')]]);
                const members = manifest['dos.zip'];
                // Deflated, stored, a CP437 name and text, a UTF-8 name, empty, nested folders.
                for (const path of ['README.TXT', 'FILE_ID.DIZ', '\u00dcBER.TXT', 'Gr\u00f6\u00dfe.txt', 'LEER.TXT', 'DOCS/TEIL1/KAPITEL.TXT']) {
                    await openByKeys(page, path);
                    const lines = linesOf([...Buffer.from(members[path], 'latin1')]);
                    await assertScreen(page, viewerScreen(titleOf(path), lines, 1, 1), path);
                    await page.keyboard.press('Escape');
                    assert.equal(await waitForExit(page), 0);
                    await assertScreen(page, consoleScreen([texts.ended, texts.endedInfo]), `${path}: end screen`);
                    await assertBackAt(page, path);
                }
                assert.deepEqual(titleOf('\u00dcBER.TXT'), [...bytesOf('C:\\'), 0x9A, ...bytesOf('BER.TXT')]);
            });

            test('a member that cannot be read says so in the list and the status, and runs nothing', async () => {
                await choose(page, [['dos.zip', archive('dos.zip')]]);
                for (const [path, message] of [['GEHEIM.TXT', /encrypted/], ['RIESIG.TXT', /over the 64 MiB/],
                                               ['KAPUTT.TXT', /damaged: .*checksum \(CRC\)/], ['KAPUTT2.TXT', /damaged/]]) {
                    const run = await lastRun(page);
                    await moveTo(page, path);
                    await page.keyboard.press('Enter');
                    await waitFor(page, path => document.getElementById('status').textContent.startsWith(path + ': '), path);
                    assert.match(await textOf(page, '#status'), message, path);
                    assert.match((await rowsOf(page)).find(row => row[0] === path)[3], message, path);
                    assert.equal(await lastRun(page), run, `${path}: no run`);
                }
            });

            test('a damaged archive: its one row says what is wrong', async () => {
                for (const [name, message] of [['eintrag-kaputt.zip', /breaks off at entry 2 of 2/],
                                               ['abgeschnitten.zip', /central directory\) is missing/],
                                               ['versatz-falsch.zip', /points outside the archive/]]) {
                    const rows = await choose(page, [[name, archive(name)]]);
                    assert.equal(rows.length, 1, name);
                    assert.equal(rows[0][0], name);
                    assert.match(rows[0][3], /^The archive is damaged: /, name);
                    assert.match(rows[0][3], message, name);
                }
            });

            test('several files chosen at once, an archive among them as a folder; a run ended by a report and by Ctrl+C', async () => {
                const big = Array.from({ length: 14999 }, (_, i) => `Zeile ${i} `.padEnd(255, 'x'));
                const rows = await choose(page, [['zweite.txt', crlf(['zwei'])], ['ARCHIV.ZIP', archive('gut.zip')],
                                                  ['erste.txt', crlf(['eins'])], ['zu-gross.txt', crlf(big)]]);
                assert.deepEqual(rows.map(row => row[0]), ['erste.txt', 'zu-gross.txt', 'zweite.txt', 'ARCHIV.ZIP/EINS.TXT', 'ARCHIV.ZIP/ZWEI.TXT']);
                await openByKeys(page, 'zu-gross.txt');
                assert.equal(await waitForExit(page), 1);
                await assertScreen(page, consoleScreen([texts.banner, texts.outOfMemory]), 'report');
                await assertBackAt(page, 'zu-gross.txt');
                await openByKeys(page, 'ARCHIV.ZIP/ZWEI.TXT');
                await assertScreen(page, viewerScreen(titleOf('ARCHIV.ZIP/ZWEI.TXT'), [bytesOf('zwei')], 1, 1), 'member');
                await press(page, 'Control+c');
                assert.equal(await waitForExit(page), 255);
                await assertBackAt(page, 'ARCHIV.ZIP/ZWEI.TXT');
                // The sample beside the list: the list makes room while it runs, and is back after.
                const run = await lastRun(page);
                await page.click('#sample');
                await waitForRun(page, run);
                assert.equal(await page.evaluate(() => document.getElementById('files').hidden), true, 'the list while the sample runs');
                await page.keyboard.press('Escape');
                assert.equal(await waitForExit(page), 0);
                await waitFor(page, () => !document.getElementById('files').hidden);
            });

            test('a run from the list ended by Close, back to the list; a tap on the list runs its file', async () => {
                await choose(page, [['eins.txt', crlf(['eins'])], ['zwei.txt', crlf(['zwei'])]]);
                await openByKeys(page, 'zwei.txt');
                await page.click('#close');
                assert.equal(await waitForExit(page), 0);
                await assertBackAt(page, 'zwei.txt');
                // A touch screen: the viewport's touch input first, which reloads the page in Chromium.
                await setViewport(page, { width: 900, height: 600, touch: true });
                await choose(page, [['eins.txt', crlf(['eins'])], ['zwei.txt', crlf(['zwei'])]]);
                const run = await lastRun(page);
                await tap(page, 'eins.txt');
                await waitForRun(page, run);
                await assertScreen(page, viewerScreen(titleFor('eins.txt'), [bytesOf('eins')], 1, 1), 'eins.txt after a tap');
                await page.click('#close');
                assert.equal(await waitForExit(page), 0);
                await assertBackAt(page, 'eins.txt');
            });

            test('a folder with its subfolders through the folder chooser; the list by taps and keys', async t => {
                if (kind.name === 'firefox')
                    return t.skip('Firefox\'s WebDriver BiDi gives an input no folder (input.setFiles refuses a directory); ' +
                                  'Chromium tests the folder chooser, Firefox a dropped folder\'s entries');
                await setViewport(page, { width: 900, height: 600, touch: true });
                const tree = join(folder, 'ORDNER');
                const files = { 'B.TXT': crlf(['B']), 'a.txt': crlf(['a']), 'SUB/C.TXT': crlf(['C']), 'SUB/TIEF/D.TXT': crlf(['D', 'tief']),
                                'ARCHIV.ZIP': archive('gut.zip') };
                for (const [path, bytes] of Object.entries(files)) {
                    mkdirSync(dirname(join(tree, path)), { recursive: true });
                    writeFileSync(join(tree, path), bytes);
                }
                const last = await listed(page);
                await upload(page, '#folder', [tree]);
                const rows = await waitForList(page, last);
                assert.deepEqual(rows.map(row => row[0]), ['ORDNER/a.txt', 'ORDNER/B.TXT', 'ORDNER/ARCHIV.ZIP/EINS.TXT',
                                                           'ORDNER/ARCHIV.ZIP/ZWEI.TXT', 'ORDNER/SUB/C.TXT', 'ORDNER/SUB/TIEF/D.TXT']);
                for (const [key, path] of [['ArrowUp', 'ORDNER/a.txt'], ['End', 'ORDNER/SUB/TIEF/D.TXT'], ['ArrowDown', 'ORDNER/SUB/TIEF/D.TXT'],
                                           ['ArrowUp', 'ORDNER/SUB/C.TXT'], ['Home', 'ORDNER/a.txt']]) {
                    await page.keyboard.press(key);
                    assert.equal(await focused(page), path, `after ${key}`);
                }
                for (const path of ['ORDNER/SUB/TIEF/D.TXT', 'ORDNER/ARCHIV.ZIP/EINS.TXT']) {
                    const run = await lastRun(page);
                    await tap(page, path);
                    await waitForRun(page, run);
                    const lines = linesOf([...(files[path.slice(7)] || Buffer.from(manifest['gut.zip'][path.split('/').pop()], 'latin1'))]);
                    await assertScreen(page, viewerScreen(titleOf(path), lines, 1, 1), `${path} after a tap`);
                    await page.keyboard.press('Escape');
                    assert.equal(await waitForExit(page), 0);
                    await assertBackAt(page, path);
                }
            });

            test('a drop of several files (a scripted drop has no entries: its files are taken)', async () => {
                const last = await listed(page);
                await drop(page, [['eins.txt', crlf(['eins'])], ['gut.zip', archive('gut.zip')]]);
                const rows = await waitForList(page, last);
                assert.deepEqual(rows.map(row => row[0]), ['eins.txt', 'gut.zip/EINS.TXT', 'gut.zip/ZWEI.TXT']);
            });

            test('files chosen or dropped while a file is shown end it as ESC does, then show', async () => {
                // Several chosen while one file is shown: the run ends, their list follows.
                await chooseFile(page, 'offen.txt', crlf(['offen']));
                let ended = nextEnd(page);
                let rows = await choose(page, [['b.txt', crlf(['b'])], ['a.txt', crlf(['a'])]]);
                assert.deepEqual(await ended, { code: 0, name: 'C:\\OFFEN.TXT' });
                assert.deepEqual(rows.map(row => row[0]), ['a.txt', 'b.txt']);
                assert.equal(await attribute(page, '#screen', 'data-state'), 'ended');
                assert.equal(await focused(page), 'a.txt');
                // Several dropped while a file of the list is shown: the new list, at its first file.
                await openByKeys(page, 'b.txt');
                ended = nextEnd(page);
                const last = await listed(page);
                await drop(page, [['zwei.txt', crlf(['zwei'])], ['eins.txt', crlf(['eins'])]]);
                rows = await waitForList(page, last);
                assert.deepEqual(await ended, { code: 0, name: 'C:\\B.TXT' });
                assert.deepEqual(rows.map(row => row[0]), ['eins.txt', 'zwei.txt']);
                assert.equal(await focused(page), 'eins.txt');
                // One file chosen while a file of the list is shown: it is shown, and no list after it.
                await openByKeys(page, 'zwei.txt');
                ended = nextEnd(page);
                await chooseFile(page, 'allein.txt', crlf(['allein']));
                assert.deepEqual(await ended, { code: 0, name: 'C:\\ZWEI.TXT' });
                await assertScreen(page, viewerScreen(titleFor('allein.txt'), [bytesOf('allein')], 1, 1), 'the file chosen alone');
                await press(page, 'Escape');
                assert.equal(await waitForExit(page), 0);
                assert.equal(await page.$eval('#files', list => list.hidden), true, 'a list after the file chosen alone');
            });

            test('a dropped folder read through its entries, in batches as a browser reads them', async () => {
                // A drop from a desktop carries file-system entries, which a script cannot make:
                // the items give entries built here, a folder's in batches of two.
                const last = await listed(page);
                await page.evaluate(() => {
                    const tree = { 'ABLAGE/Z.TXT': 'z\r\n', 'ABLAGE/A.TXT': 'a\r\n', 'ABLAGE/M.TXT': 'm\r\n',
                                   'ABLAGE/UNTER/B.TXT': 'b\r\n', 'LOSE.TXT': 'lose\r\n' };
                    const fileEntry = path => ({ isFile: true, isDirectory: false, fullPath: '/' + path,
                                                 file: done => done(new File([tree[path]], path.split('/').pop())) });
                    const folderEntry = path => {
                        const inside = new Map();
                        for (const name of Object.keys(tree).filter(name => name.startsWith(path + '/'))) {
                            const part = name.slice(path.length + 1).split('/')[0];
                            inside.set(part, name === `${path}/${part}` ? fileEntry(name) : folderEntry(`${path}/${part}`));
                        }
                        const entries = [...inside.values()];
                        return { isFile: false, isDirectory: true, fullPath: '/' + path,
                                 createReader: () => ({ readEntries: done => setTimeout(() => done(entries.splice(0, 2))) }) };
                    };
                    const tops = [folderEntry('ABLAGE'), fileEntry('LOSE.TXT')];
                    const transfer = new DataTransfer();
                    for (const entry of tops) transfer.items.add(new File([''], entry.fullPath.slice(1)));
                    DataTransferItem.prototype.webkitGetAsEntry = function () {
                        return tops.find(entry => entry.fullPath === '/' + this.getAsFile().name);
                    };
                    const canvas = document.getElementById('screen');
                    canvas.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
                });
                const rows = await waitForList(page, last);
                assert.deepEqual(rows.map(row => row[0]), ['LOSE.TXT', 'ABLAGE/A.TXT', 'ABLAGE/M.TXT', 'ABLAGE/Z.TXT', 'ABLAGE/UNTER/B.TXT']);
                await openByKeys(page, 'ABLAGE/UNTER/B.TXT');
                await assertScreen(page, viewerScreen(titleOf('ABLAGE/UNTER/B.TXT'), [bytesOf('b')], 1, 1), 'a file of the dropped folder');
                await page.keyboard.press('Escape');
                assert.equal(await waitForExit(page), 0);
                await assertBackAt(page, 'ABLAGE/UNTER/B.TXT');
                await page.reload();
                await waitForState(page, 'info');
            });
        });

        describe('a file named in the address', () => {
            let server, base;
            const served = {
                '/blatter.html': [200, 'text/html; charset=utf-8', () => readFileSync(pagePath)],
                '/texte/liesmich.txt': [200, 'text/plain', () => crlf(['vom Server', 'zweite Zeile'])],
                '/texte/archiv.zip': [200, 'application/zip', () => archive('dos.zip')],
            };
            before(async () => {
                server = createServer((request, response) => {
                    const path = new URL(request.url, 'http://x').pathname;
                    // Another origin (localhost for 127.0.0.1) that would let the page read its files.
                    if (path === '/weiter') {
                        response.writeHead(302, { Location: `http://localhost:${server.address().port}/texte/liesmich.txt` });
                        return response.end();
                    }
                    const [code, type, body] = served[path] || [404, 'text/plain', () => 'not found'];
                    response.writeHead(code, { 'Content-Type': type, 'Access-Control-Allow-Origin': '*' });
                    response.end(body());
                });
                await new Promise(done => server.listen(0, '127.0.0.1', done));
                base = `http://127.0.0.1:${server.address().port}`;
            });
            after(() => server.close());

            // The page at ?file=, with the requests it made.
            async function openAt(file) {
                const url = `${base}/blatter.html?file=${encodeURIComponent(file)}`;
                const opened = await session.browser.newPage();
                opened.blatterBrowser = session;
                const requests = [], errors = [];
                // The page's icon is a data: URL, which reaches no server.
                opened.on('request', request => { if (!request.url().startsWith('data:')) requests.push(request.url()); });
                opened.on('pageerror', error => errors.push(error.message));
                await opened.goto(url);
                return { opened, requests, errors };
            }

            test('a text file opens at once', async () => {
                const { opened, requests, errors } = await openAt('texte/liesmich.txt');
                await waitFor(opened, () => document.getElementById('screen').dataset.run === '2' && window.blatterTimings.firstFrame > 0);
                await assertScreen(opened, viewerScreen(titleFor('liesmich.txt'), [bytesOf('vom Server'), bytesOf('zweite Zeile')], 1, 1), '?file=');
                assert.deepEqual(requests, [`${base}/blatter.html?file=texte%2Fliesmich.txt`, `${base}/texte/liesmich.txt`]);
                assert.deepEqual(errors, []);
                await opened.close();
            });

            test('a ZIP as its list', async () => {
                const { opened, errors } = await openAt('/texte/archiv.zip');
                const rows = await waitForList(opened, 0);
                assert.deepEqual(rows.map(row => row[0]), dosPaths);
                await openByKeys(opened, 'LIESMICH.TXT');
                await assertScreen(opened, viewerScreen(titleFor('LIESMICH.TXT'), [bytesOf('Liesmich'), bytesOf('zweite Zeile')], 1, 1), 'member');
                assert.deepEqual(errors, []);
                await opened.close();
            });

            test('a missing file and another origin: a message, nothing run', async () => {
                for (const [file, message, requested] of [
                    ['texte/fehlt.txt', /could not fetch texte\/fehlt\.txt \(404 Not Found\)/, 2],
                    [`http://localhost:${new URL(base).port}/texte/liesmich.txt`, /only files of the site it comes from/, 1],
                    ['//example.invalid/x.txt', /only files of the site it comes from/, 1],
                    ['weiter', /could not fetch weiter \(it leads to another site\)/, 3],
                ]) {
                    const { opened, requests } = await openAt(file);
                    await waitForState(opened, 'info');
                    await waitFor(opened, message => new RegExp(message).test(document.getElementById('status').textContent),
                                  message.source);
                    assert.equal(requests.length, requested, `${file}: requests ${requests}`);
                    assert.equal(await opened.evaluate(() => document.getElementById('screen').dataset.run), '1', file);
                    await opened.close();
                }
            });
        });
    });
}
