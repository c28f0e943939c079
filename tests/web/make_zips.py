#!/usr/bin/python3
"""Makes the ZIP archives the page's tests read, with Python's zipfile, into a folder,
and prints what each readable member holds as JSON ({archive: {path: latin-1 text}}).

Usage: make_zips.py DIR

Where zipfile cannot write a case directly (a name in code page 437, an encrypted
member, a size it never wrote), the archive is written with a stand-in and its bytes
or the fields zipfile writes from are changed before it is closed.
"""
import json
import os
import sys
import zipfile

DOS_TIME = (1994, 3, 12, 10, 4, 20)


def lines(*texts):
    return "".join(text + "\r\n" for text in texts).encode("latin-1")


def add(archive, path, data, method=zipfile.ZIP_DEFLATED):
    info = zipfile.ZipInfo(path, DOS_TIME)
    info.compress_type = method
    archive.writestr(info, data)
    return archive.filelist[-1]


def dos_archive(path):
    """Members as a DOS archive holds them, and those the page cannot read."""
    contents = {
        "README.TXT": lines("Willkommen!", "Bitte lesen Sie zuerst LIESMICH.TXT.") * 40,
        "LIESMICH.TXT": lines("Liesmich", "zweite Zeile"),
        "\u00dcBER.TXT": lines("\u00fcber dieses Archiv".encode("cp437").decode("latin-1")),
        "FILE_ID.DIZ": lines("BLATTER Beispiel-Archiv"),
        "Gr\u00f6\u00dfe.txt": lines("UTF-8 im Namen"),
        "LEER.TXT": b"",
        "DOCS/HANDBUCH.TXT": lines("Handbuch", "Kapitel 1"),
        "DOCS/TEIL1/KAPITEL.TXT": lines("Kapitel in Teil 1"),
    }
    with zipfile.ZipFile(path, "w") as archive:
        archive.writestr(zipfile.ZipInfo("DOCS/", DOS_TIME), b"")
        for name, data in contents.items():
            # Stored and deflated members side by side; the CP437 name under a stand-in.
            method = zipfile.ZIP_STORED if name in ("FILE_ID.DIZ", "\u00dcBER.TXT", "LEER.TXT") else zipfile.ZIP_DEFLATED
            add(archive, "_BER.TXT" if name == "\u00dcBER.TXT" else name, data, method)
        add(archive, "GEHEIM.TXT", lines("geheim")).flag_bits |= 0x1
        add(archive, "BZIP2.TXT", lines("bzip2"), zipfile.ZIP_BZIP2)
        # 4 GiB claimed in the central directory, where zipfile then writes a ZIP64 field.
        add(archive, "RIESIG.TXT", lines("riesig")).file_size = 4 * 1024 ** 3
        add(archive, "KAPUTT.TXT", lines("Die Pr\u00fcfsumme stimmt nicht"), zipfile.ZIP_STORED)
        add(archive, "KAPUTT2.TXT", lines("Auch gepackt stimmt sie nicht") * 10)
    data = bytearray(open(path, "rb").read())
    data = data.replace(b"_BER.TXT", b"\x9aBER.TXT")
    # One byte of each damaged member's data changed; the first hit is its local header's name.
    for name, change in ((b"KAPUTT.TXT", b"Die Pr"), (b"KAPUTT2.TXT", None)):
        header = data.index(name)
        at = data.index(change, header) if change else header + len(name) + 4
        data[at] ^= 0x20
    open(path, "wb").write(data)
    return {name: data.decode("latin-1") for name, data in contents.items()}


def zip64_archive(path):
    """Every size, offset and count in ZIP64 fields, as a tool writes them for big archives."""
    contents = {"A.TXT": lines("erste Datei") * 3, "B/C.TXT": lines("zweite Datei", "im Ordner B")}
    limits = zipfile.ZIP64_LIMIT, zipfile.ZIP_FILECOUNT_LIMIT
    zipfile.ZIP64_LIMIT, zipfile.ZIP_FILECOUNT_LIMIT = 8, 1
    try:
        with zipfile.ZipFile(path, "w") as archive:
            for name, data in contents.items():
                add(archive, name, data)
    finally:
        zipfile.ZIP64_LIMIT, zipfile.ZIP_FILECOUNT_LIMIT = limits
    return {name: data.decode("latin-1") for name, data in contents.items()}


def damaged_directories(folder):
    """A good archive, then with its central directory broken in each way."""
    good = os.path.join(folder, "gut.zip")
    with zipfile.ZipFile(good, "w") as archive:
        add(archive, "EINS.TXT", lines("eins"))
        add(archive, "ZWEI.TXT", lines("zwei"))
    data = open(good, "rb").read()
    second = data.index(b"PK\x01\x02", data.index(b"PK\x01\x02") + 4)
    end = data.rindex(b"PK\x05\x06")
    cases = {
        "eintrag-kaputt.zip": data[:second] + b"XX" + data[second + 2:],
        "abgeschnitten.zip": data[:end - 10],
        "versatz-falsch.zip": data[:end + 16] + (len(data) + 100).to_bytes(4, "little") + data[end + 20:],
    }
    for name, damaged in cases.items():
        open(os.path.join(folder, name), "wb").write(damaged)
    return {"gut.zip": {"EINS.TXT": lines("eins").decode("latin-1"), "ZWEI.TXT": lines("zwei").decode("latin-1")},
            **{name: {} for name in cases}}


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    manifest = {
        "dos.zip": dos_archive(os.path.join(folder, "dos.zip")),
        "zip64.zip": zip64_archive(os.path.join(folder, "zip64.zip")),
        **damaged_directories(folder),
    }
    json.dump(manifest, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()
