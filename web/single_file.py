#!/usr/bin/env python3
"""Makes the page that opens from file://: one HTML file with the program's JavaScript, its
WebAssembly, its icon and the console font inside it (browsers fetch nothing from file://).

    single_file.py PAGE.html PROGRAM.js PROGRAM.wasm ICON.png FONT.psf.gz LICENCE OUT.html

The font and its licence go in as they are, a separate work beside the program: the font
as a data: URL that the page fetches and inflates like the file, the licence in a comment.
"""
import base64
import sys


def main():
    page_path, js_path, wasm_path, icon_path, font_path, licence_path, out_path = sys.argv[1:]
    page = open(page_path, encoding="utf-8").read()
    js = open(js_path, encoding="utf-8").read()
    wasm = base64.b64encode(open(wasm_path, "rb").read()).decode("ascii")
    icon = base64.b64encode(open(icon_path, "rb").read()).decode("ascii")
    font = base64.b64encode(open(font_path, "rb").read()).decode("ascii")
    licence = open(licence_path, encoding="utf-8").read().replace("--", "- -")

    tag = '<script src="bbs-intro.js"></script>'
    icon_link = 'href="favicon.png"'
    for needed in (tag, icon_link):
        if page.count(needed) != 1:
            sys.exit(f"single_file.py: {page_path} does not hold {needed} exactly once")
    # Nothing in a script may close the script element early.
    js = js.replace("</script", "<\\/script")
    inline = (
        "<!-- The console font inside this page (default8x16.psf.gz) is Debian's console-data,\n"
        + licence
        + "-->\n<script>\nvar BBS_INTRO_FILES = {\n"
        + '  font: "data:application/gzip;base64,' + font + '",\n'
        + '  wasm: Uint8Array.from(atob("' + wasm + '"), function (c) { return c.charCodeAt(0); }),\n'
        + "};\n</script>\n<script>\n" + js + "\n</script>"
    )
    with open(out_path, "w", encoding="utf-8") as out:
        out.write(page.replace(tag, inline).replace(icon_link, 'href="data:image/png;base64,' + icon + '"'))


if __name__ == "__main__":
    main()
