#!/usr/bin/env node
// Measures the page in Debian's headless Chromium and Firefox: the time from choosing a file to
// its first frame on the canvas, and from a key event to its changed cells on the
// canvas, as the page itself records them (window.blatterTimings: from the event's time
// stamp to the end of the canvas calls; the browser shows them with its next frame).
// Needs the page from web/build and puppeteer-core from tests/web (web/test installs it).
//
//     node bench/web.mjs [--runs N]
import { browsers, chooseFile, launch, openPage, press, waitForExit } from '../tests/web/browser.mjs';

const runs = Number(process.argv[process.argv.indexOf('--runs') + 1]) || 11;

function crlf(count, length) {
    const lines = [];
    for (let i = 1; i <= count; ++i) lines.push(`Zeile ${String(i).padStart(5, '0')} `.padEnd(length, 'abcdefghij'.charAt(i % 10)));
    return Buffer.from(lines.join('\r\n') + '\r\n', 'latin1');
}

const quantile = (values, q) => {
    const sorted = [...values].sort((a, b) => a - b);
    const at = (sorted.length - 1) * q, low = Math.floor(at);
    return sorted[low] + (sorted[Math.min(low + 1, sorted.length - 1)] - sorted[low]) * (at - low);
};
const ms = value => value.toFixed(1);

const fixtures = [
    ['14999 lines of 20 bytes', 'lang.txt', crlf(14999, 20)],
    ['2000 lines of 79 bytes', 'mittel.txt', crlf(2000, 79)],
    ['40 lines of 60 bytes', 'kurz.txt', crlf(40, 60)],
];
const keys = ['PageDown', 'ArrowDown', 'Control+ArrowLeft', 'End', 'PageUp', 'Home'];

console.log(`| browser | file | first frame, median (IQR) | key to changed cells, median | p90 | max |`);
console.log(`|---|---|---|---|---|---|`);
for (const kind of browsers) {
    const session = await launch(kind);
    const page = await openPage(session);
    for (const [what, name, bytes] of fixtures) {
        const firstFrames = [], keyTimes = [];
        for (let run = 0; run < runs; ++run) {
            await chooseFile(page, name, bytes);
            firstFrames.push(await page.evaluate(() => window.blatterTimings.firstFrame));
            for (let round = 0; round < 10; ++round)
                for (const key of keys) await press(page, key);
            keyTimes.push(...await page.evaluate(() => window.blatterTimings.keys));
            await press(page, 'Escape');
            await waitForExit(page);
        }
        console.log(`| ${kind.name} | ${what} | ${ms(quantile(firstFrames, 0.5))} ms ` +
                    `(${ms(quantile(firstFrames, 0.25))}-${ms(quantile(firstFrames, 0.75))}) ` +
                    `| ${ms(quantile(keyTimes, 0.5))} ms | ${ms(quantile(keyTimes, 0.9))} ms | ${ms(Math.max(...keyTimes))} ms |`);
    }
    await session.close();
}
