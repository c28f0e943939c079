'use strict';
// Reads ZIP archives held in memory: recognises one by its first bytes, lists its
// members from the central directory, and unpacks a stored or deflated member with the
// browser's own DecompressionStream, its size capped and its CRC-32 checked. Nothing
// here touches the page, so node's test runner runs it as it is.
const BlatterZip = (() => {
    // No member is unpacked beyond this: a small archive may claim, or hold, far more.
    const maxMemberSize = 64 * 1024 * 1024;
    // The end record sits within its own 22 bytes and a comment of up to 65535 bytes.
    const endRecordSize = 22, maxCommentSize = 0xFFFF;
    const signatures = {
        local: 0x04034B50, central: 0x02014B50, end: 0x06054B50,
        zip64End: 0x06064B50, zip64Locator: 0x07064B50, spanned: 0x08074B50,
    };
    const flags = { encrypted: 0x0001, strongEncryption: 0x0040, utf8: 0x0800 };
    const methods = { stored: 0, deflated: 8, aes: 99 };
    const methodNames = {
        1: 'shrunk', 2: 'reduced', 3: 'reduced', 4: 'reduced', 5: 'reduced', 6: 'imploded',
        9: 'Deflate64', 10: 'PKWARE DCL imploded', 12: 'bzip2', 14: 'LZMA', 93: 'Zstandard', 95: 'XZ', 98: 'PPMd',
    };
    const mib = 1024 * 1024;

    // Code page 437 as Unicode, the control bytes as the glyphs the PC shows for them,
    // so that a name goes back to the same bytes when the program turns it into CP437.
    const cp437 = [...'\u0020☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼'].concat(
        Array.from({ length: 95 }, (_, i) => String.fromCharCode(0x20 + i)),
        [...'⌂ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0']);

    const crcTable = (() => {
        const table = new Uint32Array(256);
        for (let n = 0; n < 256; ++n) {
            let c = n;
            for (let k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
            table[n] = c >>> 0;
        }
        return table;
    })();

    // The CRC-32 of ZIP (and of PNG and gzip), continued from crc for a stream of parts.
    function crc32(bytes, crc = 0) {
        let c = ~crc >>> 0;
        for (let i = 0; i < bytes.length; ++i) c = crcTable[(c ^ bytes[i]) & 0xFF] ^ (c >>> 8);
        return ~c >>> 0;
    }

    function decodeName(bytes, utf8) {
        if (utf8) return new TextDecoder('utf-8').decode(bytes);
        let name = '';
        for (const byte of bytes) name += cp437[byte];
        return name;
    }

    // A member's place as a path of folders and a name: "/" between them (DOS tools wrote
    // "\" too), no leading "/", no "." or "..", no empty parts.
    function cleanPath(name) {
        const parts = name.split(/[\\/]/).filter(part => part !== '' && part !== '.' && part !== '..');
        return parts.join('/');
    }

    // A ZIP starts with a member's local header, or is empty and only its end record;
    // a split archive's first part starts with the spanning mark.
    function isZip(bytes) {
        if (bytes.length < 4) return false;
        const first = new DataView(bytes.buffer, bytes.byteOffset, 4).getUint32(0, true);
        return first === signatures.local || first === signatures.end || first === signatures.spanned;
    }

    const damaged = reason => ({ entries: [], error: `The archive is damaged: ${reason}.` });

    function findEnd(view) {
        const last = view.byteLength - endRecordSize;
        for (let at = last; at >= 0 && at >= last - maxCommentSize; --at)
            if (view.getUint32(at, true) === signatures.end && at + endRecordSize + view.getUint16(at + 20, true) <= view.byteLength)
                return at;
        return -1;
    }

    // 8 bytes as a number: exact up to 2^53, more than any archive held in memory.
    const uint64 = (view, at) => view.getUint32(at, true) + view.getUint32(at + 4, true) * 0x100000000;

    // The central directory's place and count from the end record, or from the ZIP64
    // end record when there is one: its locator lies just before the plain record.
    function directoryOf(view, end) {
        let count = view.getUint16(end + 10, true), size = view.getUint32(end + 12, true), offset = view.getUint32(end + 16, true);
        let recordStart = end;
        const locator = end - 20;
        if (locator >= 0 && view.getUint32(locator, true) === signatures.zip64Locator) {
            const at = uint64(view, locator + 8);
            if (at + 56 > locator || view.getUint32(at, true) !== signatures.zip64End) return null;
            count = uint64(view, at + 32);
            size = uint64(view, at + 40);
            offset = uint64(view, at + 48);
            recordStart = at;
        }
        // Bytes before the archive (a self-extracting program) shift every offset alike.
        const shift = recordStart - (offset + size);
        if (shift < 0) return null;
        return { count, start: offset + shift, end: offset + shift + size, shift };
    }

    // The sizes and offset that do not fit 4 bytes, from the ZIP64 extra field, in its order.
    function applyZip64(view, extraStart, extraEnd, entry, wide) {
        for (let at = extraStart; at + 4 <= extraEnd;) {
            const id = view.getUint16(at, true), length = view.getUint16(at + 2, true);
            if (id === 0x0001) {
                let field = at + 4;
                for (const key of ['size', 'compressedSize', 'localOffset']) {
                    if (!wide[key]) continue;
                    if (field + 8 > at + 4 + length) return false;
                    entry[key] = uint64(view, field);
                    field += 8;
                }
                return true;
            }
            at += 4 + length;
        }
        return !wide.size && !wide.compressedSize && !wide.localOffset;
    }

    function dosDate(date, time) {
        return {
            year: 1980 + (date >> 9), month: (date >> 5) & 0x0F, day: date & 0x1F,
            hour: time >> 11, minute: (time >> 5) & 0x3F, second: (time & 0x1F) * 2,
        };
    }

    // Why a member cannot be unpacked here, or null when it can.
    function problemOf(entry) {
        if (entry.flags & (flags.encrypted | flags.strongEncryption) || entry.method === methods.aes)
            return 'It is encrypted: this page cannot read it.';
        if (entry.method !== methods.stored && entry.method !== methods.deflated) {
            const name = methodNames[entry.method];
            return `It is packed by a method this page cannot unpack (${name ? name : 'method ' + entry.method}).`;
        }
        if (entry.size > maxMemberSize)
            return `It is ${formatMiB(entry.size)} unpacked, over the ${maxMemberSize / mib} MiB this page unpacks.`;
        return null;
    }

    function formatMiB(size) {
        return size >= 1024 * mib ? `${+(size / (1024 * mib)).toFixed(1)} GiB` : `${+(size / mib).toFixed(1)} MiB`;
    }

    // The members of an archive in the order of its central directory, folders left out:
    // { entries: [{ path, size, compressedSize, method, flags, crc, date, localOffset,
    // problem }], error }. error is a sentence when the directory cannot be read; then
    // entries is empty.
    function list(bytes) {
        const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
        if (bytes.length < endRecordSize) return damaged('it is too short to be a ZIP archive');
        const end = findEnd(view);
        if (end < 0) return damaged('its table of contents (the central directory) is missing, perhaps cut off');
        const directory = directoryOf(view, end);
        if (!directory) return damaged('its end record points outside the archive');
        const entries = [];
        let at = directory.start;
        for (let n = 0; n < directory.count; ++n) {
            if (at + 46 > directory.end || view.getUint32(at, true) !== signatures.central)
                return damaged(`its table of contents (the central directory) breaks off at entry ${n + 1} of ${directory.count}`);
            const nameLength = view.getUint16(at + 28, true), extraLength = view.getUint16(at + 30, true);
            const commentLength = view.getUint16(at + 32, true);
            const next = at + 46 + nameLength + extraLength + commentLength;
            if (next > directory.end)
                return damaged(`entry ${n + 1} of its table of contents (the central directory) runs past its end`);
            const entry = {
                flags: view.getUint16(at + 8, true),
                method: view.getUint16(at + 10, true),
                date: dosDate(view.getUint16(at + 14, true), view.getUint16(at + 12, true)),
                crc: view.getUint32(at + 16, true),
                compressedSize: view.getUint32(at + 20, true),
                size: view.getUint32(at + 24, true),
                localOffset: view.getUint32(at + 42, true),
            };
            const wide = { size: entry.size === 0xFFFFFFFF, compressedSize: entry.compressedSize === 0xFFFFFFFF,
                           localOffset: entry.localOffset === 0xFFFFFFFF };
            const nameStart = at + 46;
            if (!applyZip64(view, nameStart + nameLength, nameStart + nameLength + extraLength, entry, wide))
                return damaged(`entry ${n + 1} lacks the sizes its ZIP64 field should give`);
            entry.localOffset += directory.shift;
            const rawName = decodeName(bytes.subarray(nameStart, nameStart + nameLength), entry.flags & flags.utf8);
            const isFolder = /[\\/]$/.test(rawName) || ((view.getUint32(at + 38, true) & 0x10) !== 0 && entry.size === 0);
            entry.path = cleanPath(rawName);
            entry.problem = problemOf(entry);
            if (!isFolder && entry.path !== '') entries.push(entry);
            at = next;
        }
        return { entries, error: null };
    }

    // Where a member's packed bytes lie, from its local header; null when that is broken.
    function dataRange(bytes, entry) {
        const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
        const at = entry.localOffset;
        if (at + 30 > bytes.length || view.getUint32(at, true) !== signatures.local) return null;
        const start = at + 30 + view.getUint16(at + 26, true) + view.getUint16(at + 28, true);
        const end = start + entry.compressedSize;
        return end <= bytes.length ? { start, end } : null;
    }

    // Inflates data into size bytes, stopping as soon as more come out: the stream is
    // cancelled there, so an archive that lies about its sizes costs no more than that.
    async function inflate(data, size) {
        let reader;
        try {
            reader = new Blob([data]).stream().pipeThrough(new DecompressionStream('deflate-raw')).getReader();
        } catch (error) {
            return { unsupported: true };
        }
        const out = new Uint8Array(size);
        let total = 0;
        try {
            for (;;) {
                const { done, value } = await reader.read();
                if (done) break;
                if (total + value.length > size) {
                    reader.cancel().catch(() => {});
                    return { overflow: true };
                }
                out.set(value, total);
                total += value.length;
            }
        } catch (error) {
            return { broken: true };
        }
        return total === size ? { bytes: out } : { short: true };
    }

    // A member's bytes: { bytes } or { error } with a sentence for the person.
    async function extract(bytes, entry) {
        if (entry.problem) return { error: entry.problem };
        const range = dataRange(bytes, entry);
        if (!range) return { error: 'The archive is damaged: this member\'s data is not where its table of contents says.' };
        const data = bytes.subarray(range.start, range.end);
        let out;
        if (entry.method === methods.stored) {
            if (entry.compressedSize !== entry.size) return { error: 'The archive is damaged: this stored member\'s two sizes differ.' };
            out = data;
        } else {
            const result = await inflate(data, entry.size);
            if (result.unsupported) return { error: 'This browser cannot unpack deflated members (it has no DecompressionStream for them).' };
            if (result.overflow) return { error: 'The archive is damaged: this member unpacks to more than its stated size.' };
            if (result.broken) return { error: 'The archive is damaged: this member\'s packed data is broken.' };
            if (result.short) return { error: 'The archive is damaged: this member unpacks to less than its stated size.' };
            out = result.bytes;
        }
        if (crc32(out) !== entry.crc) return { error: 'The archive is damaged: this member\'s checksum (CRC) does not match its data.' };
        return { bytes: out };
    }

    return { maxMemberSize, isZip, list, extract, crc32, decodeName };
})();

if (typeof module === 'object' && module.exports) module.exports = BlatterZip;
