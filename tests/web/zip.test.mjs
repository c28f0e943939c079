// The page's ZIP reader under node, on archives Python's zipfile made: the members it
// lists, the bytes it unpacks, and a plain sentence for each it cannot read.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { after, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { deflateRawSync } from 'node:zlib';

const root = resolve(fileURLToPath(import.meta.url), '../../..');

const zip = createRequire(import.meta.url)(join(root, 'web/zip.js'));

const folder = mkdtempSync(join(tmpdir(), 'blatter-zips-'));
after(() => rmSync(folder, { recursive: true, force: true }));
const manifest = JSON.parse(execFileSync('python3', [join(root, 'tests/web/make_zips.py'), folder], { encoding: 'utf8' }));
const archive = name => new Uint8Array(readFileSync(join(folder, name)));
const latin1 = text => new Uint8Array(Buffer.from(text, 'latin1'));

describe('the ZIP reader', () => {
    test('recognises an archive by its first bytes, not its name', () => {
        for (const [bytes, expected] of [
            [archive('dos.zip'), true], [latin1('PK\x05\x06' + '\0'.repeat(18)), true], [latin1('PK\x07\x08PK\x03\x04'), true],
            [latin1('PK'), false], [latin1('README.TXT ist kein Archiv'), false], [new Uint8Array(0), false],
        ]) assert.equal(zip.isZip(bytes), expected, Buffer.from(bytes.subarray(0, 8)).toString('latin1'));
    });

    test('lists a DOS archive: paths, sizes, dates, folders left out, names in CP437 or UTF-8', () => {
        const { entries, error } = zip.list(archive('dos.zip'));
        assert.equal(error, null);
        assert.deepEqual(entries.map(e => [e.path, e.size]), [
            ['README.TXT', 2040], ['LIESMICH.TXT', 24], ['\u00dcBER.TXT', 20], ['FILE_ID.DIZ', 25], ['Gr\u00f6\u00dfe.txt', 16],
            ['LEER.TXT', 0], ['DOCS/HANDBUCH.TXT', 21], ['DOCS/TEIL1/KAPITEL.TXT', 19], ['GEHEIM.TXT', 8], ['BZIP2.TXT', 7],
            ['RIESIG.TXT', 4 * 1024 ** 3], ['KAPUTT.TXT', 28], ['KAPUTT2.TXT', 310],
        ]);
        assert.deepEqual(entries[0].date, { year: 1994, month: 3, day: 12, hour: 10, minute: 4, second: 20 });
    });

    test('unpacks stored, deflated, empty and ZIP64 members to their exact bytes', async () => {
        for (const name of ['dos.zip', 'zip64.zip', 'gut.zip']) {
            const bytes = archive(name);
            const { entries } = zip.list(bytes);
            for (const [path, text] of Object.entries(manifest[name])) {
                const entry = entries.find(e => e.path === path);
                assert.ok(entry, `${name}: ${path} listed`);
                assert.equal(entry.problem, null, `${name}: ${path}`);
                const result = await zip.extract(bytes, entry);
                assert.deepEqual(result, { bytes: latin1(text) }, `${name}: ${path}`);
            }
        }
    });

    test('a plain sentence for each member it cannot read, before unpacking or after', async () => {
        const bytes = archive('dos.zip');
        const { entries } = zip.list(bytes);
        const cases = [
            ['GEHEIM.TXT', /encrypted/, true],
            ['BZIP2.TXT', /method this page cannot unpack \(bzip2\)/, true],
            ['RIESIG.TXT', /4 GiB unpacked, over the 64 MiB/, true],
            ['KAPUTT.TXT', /damaged: .*checksum \(CRC\)/, false],
            ['KAPUTT2.TXT', /damaged/, false],
        ];
        for (const [path, message, known] of cases) {
            const entry = entries.find(e => e.path === path);
            assert.equal(entry.problem !== null, known, `${path}: known from the directory`);
            const result = await zip.extract(bytes, entry);
            assert.match(result.error, message, path);
            assert.equal(result.bytes, undefined);
        }
    });

    test('a damaged central directory: a sentence, no members', () => {
        for (const [name, message] of [
            ['eintrag-kaputt.zip', /breaks off at entry 2 of 2/], ['abgeschnitten.zip', /central directory\) is missing/],
            ['versatz-falsch.zip', /points outside the archive/],
        ]) {
            const { entries, error } = zip.list(archive(name));
            assert.deepEqual(entries, [], name);
            assert.match(error, /^The archive is damaged: /, name);
            assert.match(error, message, name);
        }
    });

    test('a member that unpacks to more than it claims is cut off there, not unpacked whole', async () => {
        // 32 MiB of zeros packed to a few KiB, in an archive that says 1000 bytes.
        const data = deflateRawSync(Buffer.alloc(32 * 1024 * 1024));
        const name = Buffer.from('BOMBE.TXT');
        const local = Buffer.alloc(30);
        local.writeUInt32LE(0x04034B50, 0);
        local.writeUInt16LE(8, 8);
        local.writeUInt16LE(name.length, 26);
        const bytes = new Uint8Array(Buffer.concat([local, name, data]));
        const entry = { path: 'BOMBE.TXT', method: 8, flags: 0, size: 1000, compressedSize: data.length, crc: 0, localOffset: 0, problem: null };
        assert.match((await zip.extract(bytes, entry)).error, /more than its stated size/);
    });

    test('names: each CP437 byte as the glyph the program shows for it', () => {
        const table = readFileSync(join(root, 'src/platform/cp437.cpp'), 'utf8').match(/code_points\[256\]\s*=\s*\{([^}]*)\}/)[1];
        const points = [...table.matchAll(/0x([0-9A-Fa-f]+)/g)].map(m => parseInt(m[1], 16));
        const all = zip.decodeName(Uint8Array.from({ length: 255 }, (_, i) => i + 1), false);
        assert.deepEqual([...all].map(c => c.codePointAt(0)), points.slice(1));
        assert.equal(zip.decodeName(latin1('Gr\xc3\xb6\xc3\x9fe'), true), 'Gr\u00f6\u00dfe');
    });

    test('CRC-32 of known values, whole and in parts', () => {
        assert.equal(zip.crc32(latin1('')), 0);
        assert.equal(zip.crc32(latin1('123456789')), 0xCBF43926);
        assert.equal(zip.crc32(latin1('6789'), zip.crc32(latin1('12345'))), 0xCBF43926);
    });
});
