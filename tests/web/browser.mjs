// Debian's Chromium and Firefox, headless, driven by puppeteer-core (Chromium over its
// DevTools protocol, Firefox over WebDriver BiDi), on the built page: what the
// end-to-end test and the bench share. Nothing here downloads a browser.
import assert from 'node:assert/strict';
import { accessSync, constants, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { delimiter, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

import puppeteer from 'puppeteer-core';

export const root = resolve(fileURLToPath(import.meta.url), '../../..');
export const buildDir = resolve(root, process.env.BLATTER_WEB_BUILD || 'build-web');
export const pagePath = join(buildDir, 'blatter.html');

// The browsers the page is tested in: the Debian package's program for each.
export const browsers = [
    { name: 'chromium', program: 'chromium', protocol: 'cdp' },
    { name: 'firefox', program: 'firefox-esr', protocol: 'webDriverBiDi' },
];

function onPath(program) {
    for (const dir of (process.env.PATH || '').split(delimiter)) {
        const candidate = join(dir, program);
        try {
            accessSync(candidate, constants.X_OK);
            return candidate;
        } catch { /* not here */ }
    }
    throw new Error(`${program} is not on the PATH (apt-get install ${program})`);
}

// A browser with a fresh profile of its own that reaches for nothing by itself.
export async function launch(kind = browsers[0]) {
    const profile = mkdtempSync(join(tmpdir(), `blatter-${kind.name}-`));
    const files = mkdtempSync(join(tmpdir(), 'blatter-files-'));
    let options;
    if (kind.name === 'chromium') {
        const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                      '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`];
        // Chromium's sandbox refuses to run as root.
        if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
        options = { browser: 'chrome', args };
    } else {
        options = {
            browser: 'firefox', userDataDir: profile,
            extraPrefsFirefox: {
                'app.update.enabled': false, 'browser.safebrowsing.malware.enabled': false,
                'browser.safebrowsing.phishing.enabled': false, 'network.captive-portal-service.enabled': false,
                'network.connectivity-service.enabled': false, 'extensions.update.enabled': false,
            },
        };
    }
    const browser = await puppeteer.launch({
        ...options, executablePath: onPath(kind.program), headless: true, protocol: kind.protocol,
        defaultViewport: null,
    });
    return {
        browser, kind, files,
        async close() {
            await browser.close();
            rmSync(profile, { recursive: true, force: true });
            rmSync(files, { recursive: true, force: true });
        },
    };
}

// The viewport: CSS size, device pixels per CSS pixel, whether it is a phone's, and
// whether it takes touch input.
// Chromium takes touch input only with touch emulated; Firefox over BiDi knows no mobile
// or touch emulation, and its touch input works without.
export async function setViewport(page, { width, height, scale = 1, mobile = false, touch = false }) {
    const chromium = page.blatterBrowser.kind.name === 'chromium';
    await page.setViewport({ width, height, deviceScaleFactor: scale,
                             ...(chromium ? { isMobile: mobile, hasTouch: mobile || touch } : {}) });
}

// A run ends by unwinding from inside the key loop's wait, which the page takes as its
// normal end; Firefox's BiDi reports the unwinding all the same, as an uncaught object
// thrown in the runtime's wake-up.
const unwinding = error => error.message === 'uncaught exception: Object' && /handleSleep/.test(error.stack || '');

// A page of its own on the built file (or at url), the information text shown. Errors
// on the page, and any request but the page's own, are noted in page.blatterErrors.
export async function openPage(session, viewport = { width: 900, height: 600 }, url = pathToFileURL(pagePath).href) {
    const page = await session.browser.newPage();
    page.blatterBrowser = session;
    await setViewport(page, viewport);
    const errors = [];
    page.on('pageerror', error => { if (!unwinding(error)) errors.push(error.message); });
    // The program itself and the page's icon are data: URLs, which reach no server.
    page.on('request', request => {
        if (request.url() !== url && !request.url().startsWith('data:')) errors.push(`request for ${request.url()}`);
    });
    await page.goto(url);
    await waitForState(page, 'info');
    page.blatterErrors = errors;
    return page;
}

// A browser of the kind with the page open in it, for a suite's before().
export async function startPage(kind) {
    const session = await launch(kind);
    return { session, page: await openPage(session) };
}

// For a suite's after(): the page must have reported no error; the browser is closed.
export async function closePage({ session, page }) {
    assert.deepEqual(page.blatterErrors, [], 'errors on the page');
    await session.close();
}

// Waits until fn(...args) in the page is true. Polled on a timer: a page in a tab behind
// another gets no animation frames.
export const waitFor = (page, fn, ...args) => page.waitForFunction(fn, { polling: 10 }, ...args);

export const waitForState = (page, state) =>
    waitFor(page, state => document.getElementById('screen').dataset.state === state, state);

export const attribute = (page, selector, name) =>
    page.$eval(selector, (element, name) => element.getAttribute(name), name);

export const textOf = (page, selector) => page.$eval(selector, element => element.textContent);

// Chooses a file through the page's file input, as the browser's file dialog does, and
// waits for the run to show something: its first frame, or its end (unless told not to).
export async function chooseFile(page, name, bytes, { wait = true } = {}) {
    const dir = mkdtempSync(join(page.blatterBrowser.files, 'file-'));
    const path = join(dir, name);
    writeFileSync(path, Buffer.from(bytes));
    const last = await lastRun(page);
    const input = await page.$('#file');
    await input.uploadFile(path);
    await input.dispose();
    if (wait) await waitForRun(page, last);
}

// Chooses a file whose name no file system has ("", ".", "a/b"): the page's script
// hands the input a file made in the page.
export async function chooseMadeFile(page, name, bytes) {
    const last = await lastRun(page);
    await page.evaluate((fileName, content) => {
        const transfer = new DataTransfer();
        transfer.items.add(new File([Uint8Array.from(atob(content), c => c.charCodeAt(0))], fileName));
        const input = document.getElementById('file');
        input.files = transfer.files;
        input.dispatchEvent(new Event('change', { bubbles: true }));
    }, name, Buffer.from(bytes).toString('base64'));
    await waitForRun(page, last);
}

// Drops a file onto the screen as a desktop's drag and drop does.
export async function dropFile(page, name, bytes) {
    const last = await lastRun(page);
    await page.evaluate((fileName, content) => {
        const transfer = new DataTransfer();
        transfer.items.add(new File([Uint8Array.from(atob(content), c => c.charCodeAt(0))], fileName));
        const canvas = document.getElementById('screen');
        canvas.dispatchEvent(new DragEvent('dragover', { dataTransfer: transfer, bubbles: true, cancelable: true }));
        canvas.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
    }, name, Buffer.from(bytes).toString('base64'));
    await waitForRun(page, last);
}

export const lastRun = page => page.evaluate(() => Number(document.getElementById('screen').dataset.run));

// Waits for the run after the last one to show its first frame, or to end.
export async function waitForRun(page, last) {
    await waitFor(page, last => {
        const screen = document.getElementById('screen');
        return Number(screen.dataset.run) > last &&
            (window.blatterTimings.firstFrame > 0 || screen.dataset.exitCode !== undefined);
    }, last);
}

export async function waitForExit(page) {
    await waitFor(page, () => document.getElementById('screen').dataset.exitCode !== undefined);
    return Number(await attribute(page, '#screen', 'data-exit-code'));
}

// Waits until the program has taken every key and pointer move and drawn what they
// changed: a key the page hands over wakes it, and it redraws before it waits again
// (a page without the hook, as an older build for the bench, counts as idle).
export const settle = page => waitFor(page, () => !window.blatterIdle || window.blatterIdle());

// A key as a keyboard sends it: "End", "Control+ArrowLeft", "Shift+Tab".
export async function press(page, combination) {
    const keys = combination.split('+');
    let key = keys.pop() || '+';
    // BiDi knows the space bar only by its character.
    if (key === 'Space') key = ' ';
    for (const modifier of keys) await page.keyboard.down(modifier);
    await page.keyboard.press(key);
    for (const modifier of keys.reverse()) await page.keyboard.up(modifier);
    await settle(page);
}

// A key as the browser sends it for a keypad key without NumLock: the cursor key's name
// from the keypad's place. Chromium gets it as input through its DevTools protocol;
// Firefox's BiDi input has no such key, so its page gets the same event from the script.
export async function pressKeypad(page, key, code, keyCode) {
    if (page.blatterBrowser.kind.name === 'chromium') {
        const devtools = await page.createCDPSession();
        for (const type of ['rawKeyDown', 'keyUp'])
            await devtools.send('Input.dispatchKeyEvent', { type, key, code, windowsVirtualKeyCode: keyCode, location: 3 });
        await devtools.detach();
    } else {
        await page.evaluate((key, code) => {
            for (const type of ['keydown', 'keyup'])
                document.getElementById('screen').dispatchEvent(
                    new KeyboardEvent(type, { key, code, location: 3, bubbles: true, cancelable: true }));
        }, key, code);
    }
    await settle(page);
}

// The canvas as RGBA bytes, read back from the browser.
export async function canvasPixels(page) {
    const base64 = await page.evaluate(() => {
        const canvas = document.getElementById('screen');
        const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
        let text = '';
        for (let i = 0; i < data.length; i += 0x8000) text += String.fromCharCode(...data.subarray(i, i + 0x8000));
        return btoa(text);
    });
    return new Uint8Array(Buffer.from(base64, 'base64'));
}
