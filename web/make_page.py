#!/usr/bin/python3
"""Puts the page together: web/page.html with its style, the bundled sample, the
program (emscripten's JavaScript with the WebAssembly inside), the ZIP reader, the file
list and the page's script inlined, so that the one file works from disk or from any server.

Usage: make_page.py PROGRAM.js WEB_DIR SAMPLE OUT.html
"""
import base64
import sys


def script(text):
    if "</script" in text.lower():
        text = text.replace("</script", "<\\/script").replace("</SCRIPT", "<\\/SCRIPT")
    return text


def main():
    program_path, web, sample_path, out_path = sys.argv[1:5]
    read = lambda path: open(path, encoding="utf-8").read()
    page = read(f"{web}/page.html")
    sample = base64.b64encode(open(sample_path, "rb").read()).decode("ascii")
    parts = {
        "<!-- style -->": "<style>\n" + read(f"{web}/page.css") + "</style>",
        "<!-- sample -->": f'<script type="application/octet-stream" id="sample-text">{sample}</script>',
        "<!-- file list style -->": "<style>\n" + read(f"{web}/file_list.css") + "</style>",
        "<!-- program -->": "<script>\n" + script(read(program_path)) + "\n</script>",
        "<!-- file list -->": "<script>\n" + script(read(f"{web}/zip.js")) + script(read(f"{web}/file_list.js")) + "</script>",
        "<!-- page script -->": "<script>\n" + script(read(f"{web}/page.js")) + "</script>",
    }
    for marker, text in parts.items():
        if page.count(marker) != 1:
            sys.exit(f"page.html: {marker} must occur once")
        page = page.replace(marker, text)
    with open(out_path, "w", encoding="utf-8") as out:
        out.write(page)


if __name__ == "__main__":
    main()
