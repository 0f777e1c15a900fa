#!/usr/bin/env python3
"""The page as a visitor meets it, served over HTTP from the web build's page/ folder (the
program, its WebAssembly and the gzip font fetched and inflated by the page):

- real key presses: Space ends the scene, the text page comes up, Esc ends the program
  and its page stays below the picture, as a terminal keeps it;
- URL parameters the command line's parsers refuse are reported on the page, by name, and
  so is a font that did not load.

    page_test.py --page-dir build-web/page
"""
import argparse
import functools
import http.server
import os
import shutil
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402

STATE = "document.documentElement.dataset.state"
FINISHED = f"['ended', 'halted', 'failed'].includes({STATE}) && {STATE}"
PAGE_SHOWN = "document.getElementById('page').checkVisibility()"


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def serve(folder):
    handler = functools.partial(QuietHandler, directory=folder)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, f"http://127.0.0.1:{server.server_address[1]}/"


def check(condition, message, failures):
    print(("ok   " if condition else "FAIL ") + message)
    if not condition:
        failures.append(message)


def alt_enter(page):
    page.key("AltLeft", "Alt", 18, True, modifiers=1)
    page.key("Enter", "Enter", 13, True, modifiers=1)
    page.key("Enter", "Enter", 13, False, modifiers=1)
    page.key("AltLeft", "Alt", 18, False)


def real_keys(page, base, failures):
    page.navigate(base)
    page.wait_for(f"{STATE} === 'running'")
    check(page.evaluate("document.getElementById('hint').hidden") is False and
          "press any key" in page.evaluate("document.getElementById('hint').textContent"),
          "before a key the page says: press any key", failures)
    # The first frame may still be the power-on text screen; the scene follows at once.
    check(page.wait_for("document.documentElement.dataset.mode === 'graphics'", timeout=5),
          "the scene is in the 320 x 200 mode", failures)
    # Alt+Enter: the picture fills the screen at 4:3 and the program sees no Enter; again: back.
    alt_enter(page)
    size = page.wait_for("document.fullscreenElement && (() => {"
                         " const r = document.getElementById('screen').getBoundingClientRect();"
                         " return [r.width, r.height]; })()", timeout=5)
    check(size == [1000, 750], f"Alt+Enter shows the picture fullscreen at 4:3 ({size})", failures)
    alt_enter(page)
    page.wait_for("!document.fullscreenElement", timeout=5)
    time.sleep(0.3)
    check(page.evaluate("document.documentElement.dataset.mode") == "graphics",
          "Alt+Enter is the page's, not a key that ends the scene", failures)
    # Held down: the make code alone ends the scene, the release comes after the page is up.
    page.key("Space", " ", 32, True)
    page.wait_for("document.documentElement.dataset.mode === 'text'", timeout=10)
    page.key("Space", " ", 32, False)
    check(page.state() == "running", "Space ends the scene and the text page comes up", failures)
    page.wait_for("document.documentElement.dataset.page === 'up'", timeout=5)
    check(page.evaluate("document.getElementById('hint').textContent") == "press Esc to end",
          "on the page the hint says how to end it", failures)
    time.sleep(0.3)
    check(not page.evaluate(PAGE_SHOWN),
          "no page text below the picture while the program runs", failures)
    page.tap("Escape", "Escape", 27)
    check(page.wait_for(FINISHED, timeout=10) == "ended", "Esc ends the program", failures)
    text = page.evaluate(f"{PAGE_SHOWN} ? document.getElementById('page').textContent : ''")
    check("Jovreharbourne" in text and "sysops" in text and len(text.splitlines()) == 20,
          "the page text stays below the picture, 20 rows", failures)
    check(page.evaluate("document.documentElement.dataset.status") == "0", "exit status 0", failures)
    # Paced, not run flat out: about 70 frames a second (loosely, for a busy machine).
    rate = page.evaluate("bbsIntro.stats.frames / ((performance.now() - bbsIntro.stats.firstFrameMs) / 1000)")
    check(30 < rate < 75, f"frames come at the monitor's rate ({rate:.1f} a second)", failures)


BAD_PARAMETERS = [
    ('keys=space@8s,nokey@9s', 'bbs-intro: keys: key script entry 2 "nokey@9s": unknown key'),
    ("keys=space", "bbs-intro: keys: "),
    ("stop=soon", "bbs-intro: stop: "),
    ("stop=12", "bbs-intro: stop: "),
    ("pace=slow", 'bbs-intro: pace: "slow" is not real or fast'),
]


def bad_parameters(page, base, failures):
    for query, expected in BAD_PARAMETERS:
        page.navigate(base + "?" + query)
        state = page.wait_for(FINISHED)
        error = page.evaluate("document.getElementById('error').textContent")
        check(state == "failed" and error.startswith(expected),
              f"?{query} is refused: {error!r}", failures)


def held_key_and_plus(page, base, failures):
    # "+" is a hold, not a space: Esc held from 5 s for 2 s; the run ends, and stop= after
    # the end still halts on the page left behind.
    page.navigate(base + "?keys=space@1s,esc@3s+2s&stop=6s&pace=fast")
    state = page.wait_for(f"{STATE} === 'halted' && {STATE}")
    check(state == "halted" and page.evaluate(PAGE_SHOWN),
          "keys= takes a held key with a plain +, and stop= after the end halts", failures)


def missing_font(page, page_dir, failures):
    # A page put up without its font says so, and why, instead of showing a blank page.
    with tempfile.TemporaryDirectory(prefix="bbs-web-nofont-") as folder:
        for name in ("index.html", "bbs-intro.js", "bbs-intro.wasm"):
            shutil.copy(os.path.join(page_dir, name), folder)
        server, base = serve(folder)
        try:
            page.navigate(base)
            state = page.wait_for(FINISHED)
            error = page.evaluate("document.getElementById('error').textContent")
        finally:
            server.shutdown()
    check(state == "failed" and error.startswith("bbs-intro: the console font did not load (")
          and "404" in error, f"a missing font is reported: {error!r}", failures)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--page-dir", required=True)
    parser.add_argument("--chromium")
    args = parser.parse_args()
    if not os.path.exists(os.path.join(args.page_dir, "bbs-intro.wasm")):
        sys.exit(f"no page in {args.page_dir}: build the web page first "
                 "(cmake --preset web && cmake --build --preset web)")
    server, base = serve(args.page_dir)
    failures = []
    try:
        with browser.Browser(args.chromium) as chromium:
            page = chromium.new_page(1000, 800)
            real_keys(page, base, failures)
            bad_parameters(page, base, failures)
            held_key_and_plus(page, base, failures)
            missing_font(page, args.page_dir, failures)
    finally:
        server.shutdown()
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
