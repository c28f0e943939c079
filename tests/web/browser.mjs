// Debian's Chromium, headless, driven by playwright-core, on the built page: what
// the end-to-end test and the bench share. Nothing here downloads a browser.
import { accessSync, constants, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { delimiter, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

import { chromium } from 'playwright-core';

export const root = resolve(fileURLToPath(import.meta.url), '../../..');
export const buildDir = resolve(root, process.env.BLATTER_WEB_BUILD || 'build-web');
export const pagePath = join(buildDir, 'blatter.html');

function chromiumOnPath() {
    for (const dir of (process.env.PATH || '').split(delimiter)) {
        const candidate = join(dir, 'chromium');
        try {
            accessSync(candidate, constants.X_OK);
            return candidate;
        } catch { /* not here */ }
    }
    throw new Error('chromium is not on the PATH (apt-get install chromium)');
}

// A browser with a fresh profile of its own that reaches for nothing by itself.
// playwright passes --headless and --user-data-dir from its options.
export async function launch() {
    const profile = mkdtempSync(join(tmpdir(), 'blatter-chromium-'));
    const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                  '--disable-component-update', '--disable-sync'];
    // Chromium's sandbox refuses to run as root.
    if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
    const browser = await chromium.launchPersistentContext(profile, {
        executablePath: chromiumOnPath(), headless: true, args, viewport: { width: 900, height: 600 },
    });
    return {
        browser,
        async close() {
            await browser.close();
            rmSync(profile, { recursive: true, force: true });
        },
    };
}

// A page of its own on the built file (or at url), the information text shown. Errors
// on the page, and any request but the page's own, are noted in page.blatterErrors.
export async function openPage(context, viewport = { width: 900, height: 600 }, url = pathToFileURL(pagePath).href) {
    const page = await context.newPage();
    await page.setViewportSize(viewport);
    const errors = [];
    page.on('pageerror', error => errors.push(error.message));
    page.on('request', request => { if (request.url() !== url) errors.push(`request for ${request.url()}`); });
    await page.goto(url);
    await page.waitForFunction(() => document.getElementById('screen').dataset.state === 'info');
    page.blatterErrors = errors;
    return page;
}

// Chooses a file through the page's file input and waits for the run to show something:
// its first frame, or its end.
export async function chooseFile(page, name, bytes) {
    const last = await lastRun(page);
    await page.setInputFiles('#file', { name, mimeType: 'text/plain', buffer: Buffer.from(bytes) });
    await waitForRun(page, last);
}

// Drops a file onto the screen as a desktop's drag and drop does.
export async function dropFile(page, name, bytes) {
    const last = await lastRun(page);
    await page.evaluate(([fileName, content]) => {
        const transfer = new DataTransfer();
        transfer.items.add(new File([Uint8Array.from(atob(content), c => c.charCodeAt(0))], fileName));
        const canvas = document.getElementById('screen');
        canvas.dispatchEvent(new DragEvent('dragover', { dataTransfer: transfer, bubbles: true, cancelable: true }));
        canvas.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
    }, [name, Buffer.from(bytes).toString('base64')]);
    await waitForRun(page, last);
}

export const lastRun = page => page.evaluate(() => Number(document.getElementById('screen').dataset.run));

// Waits for the run after the last one to show its first frame, or to end.
export async function waitForRun(page, last) {
    await page.waitForFunction(last => {
        const screen = document.getElementById('screen');
        return Number(screen.dataset.run) > last &&
            (window.blatterTimings.firstFrame > 0 || screen.dataset.exitCode !== undefined);
    }, last);
}

export async function waitForExit(page) {
    await page.waitForFunction(() => document.getElementById('screen').dataset.exitCode !== undefined);
    return Number(await page.getAttribute('#screen', 'data-exit-code'));
}

// A key as the browser sends it for a keypad key without NumLock: the cursor key's name
// from the keypad's place.
export async function pressKeypad(page, key, code, keyCode) {
    const devtools = await page.context().newCDPSession(page);
    for (const type of ['rawKeyDown', 'keyUp'])
        await devtools.send('Input.dispatchKeyEvent', { type, key, code, windowsVirtualKeyCode: keyCode, location: 3 });
    await devtools.detach();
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
