#!/usr/bin/env node
// Measures the page's file list in Debian's headless Chromium and Firefox: from choosing a ZIP
// archive of about 1 MB with 200 deflated members to its list on the page, and from
// choosing a member in the list to its first frame on the canvas, as the page itself
// records them (window.blatterTimings.listed and .firstFrame, from the event's time
// stamp). Needs the page from web/build and puppeteer-core from tests/web (web/test installs it).
//
//     node bench/web-archive.mjs [--runs N]
import { execFileSync } from 'node:child_process';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { browsers, launch, lastRun, openPage, press, waitFor, waitForExit, waitForRun } from '../tests/web/browser.mjs';

const runs = Number(process.argv[process.argv.indexOf('--runs') + 1]) || 11;

// 200 members of 8.5 KB of letters that deflate to about half: some 1 MB in all.
const archive = execFileSync('python3', ['-c', `
import io, random, sys, zipfile
random.seed(1)
out = io.BytesIO()
with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
    for n in range(200):
        lines = ("".join(random.choice("ABCDEFGHIJKLMNOPQRSTUVWXYZ  ") for _ in range(78)) for _ in range(108))
        z.writestr(f"TEIL{n // 50}/DATEI{n:03}.TXT", "\\r\\n".join(lines) + "\\r\\n")
sys.stdout.buffer.write(out.getvalue())
`], { maxBuffer: 1 << 24 });

const quantile = (values, q) => {
    const sorted = [...values].sort((a, b) => a - b);
    const at = (sorted.length - 1) * q, low = Math.floor(at);
    return sorted[low] + (sorted[Math.min(low + 1, sorted.length - 1)] - sorted[low]) * (at - low);
};
const summary = values => `${quantile(values, 0.5).toFixed(1)} ms (${quantile(values, 0.25).toFixed(1)}-${quantile(values, 0.75).toFixed(1)})`;

console.log(`archive: ${archive.length} bytes, 200 members; ${runs} runs`);
console.log(`| browser | choosing the archive to its list | a member to its first frame |`);
console.log(`|---|---|---|`);
for (const kind of browsers) {
    const session = await launch(kind);
    const page = await openPage(session);
    const path = join(mkdtempSync(join(session.files, 'zip-')), 'archiv.zip');
    writeFileSync(path, archive);
    const listTimes = [], frameTimes = [];
    for (let run = 0; run < runs; ++run) {
        const last = await page.evaluate(() => Number(document.getElementById('files').dataset.listed || 0));
        const input = await page.$('#file');
        await input.uploadFile(path);
        await input.dispose();
        await waitFor(page, last => Number(document.getElementById('files').dataset.listed || 0) > last, last);
        listTimes.push(await page.evaluate(() => window.blatterTimings.listed));
        const started = await lastRun(page);
        const member = await page.$(`#files li:nth-child(${run * 17 % 200 + 1}) button`);
        await member.click();
        await member.dispose();
        await waitForRun(page, started);
        frameTimes.push(await page.evaluate(() => window.blatterTimings.firstFrame));
        await press(page, 'Escape');
        await waitForExit(page);
    }
    console.log(`| ${kind.name} | ${summary(listTimes)} | ${summary(frameTimes)} |`);
    await session.close();
}
