#!/usr/bin/env python3
"""The page on a phone, replayed, and embedded, served over HTTP from the web build's page/
folder:

- at 390 x 844 with a touch screen: the hint says to tap, a tap (a real touch event) ends
  the scene and another the page, and while the page is up its text is in the DOM at a
  readable size, since the picture is too small to read it;
- Replay starts a second run whose every frame equals the first's;
- ?embed=1 shows the picture alone, filling the frame at 4:3; a click is a key there too,
  and one after the end plays it again;
- none of it writes a console message or fails a request (the icon included).

    phone_test.py --page-dir build-web/page [--screenshots DIR]
"""
import argparse
import functools
import http.server
import json
import os
import sys
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402

STATE = "document.documentElement.dataset.state"
PAGE_UP = "document.documentElement.dataset.page === 'up'"
FINISHED = "!document.getElementById('replay').hidden"
HINT = "(() => { const h = document.getElementById('hint'); return h.hidden ? '' : h.textContent; })()"
PAGE_TEXT = """(() => {
  const p = document.getElementById('page'), r = p.getBoundingClientRect(), s = getComputedStyle(p);
  return {shown: p.checkVisibility(), text: p.textContent, size: parseFloat(s.fontSize),
          left: r.left, right: r.right, scrolls: s.overflowX,
          picture: document.getElementById('screen').getBoundingClientRect().width};
})()"""


class Served:
    """The page's folder over HTTP, every request's path and status kept."""

    def __init__(self, folder):
        self.requests = []
        served = self

        class Handler(http.server.SimpleHTTPRequestHandler):
            def log_message(self, *args):
                pass

            def log_request(self, code="-", size="-"):
                served.requests.append((self.path.split("?")[0], int(code)))

        handler = functools.partial(Handler, directory=folder)
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.base = f"http://127.0.0.1:{self.server.server_address[1]}/"


def check(condition, message, failures):
    print(("ok   " if condition else "FAIL ") + message)
    if not condition:
        failures.append(message)


def keep_screenshot(page, folder, name, width, height):
    if folder:
        path = os.path.join(folder, name)
        with open(path, "wb") as out:
            out.write(page.screenshot({"x": 0, "y": 0, "width": width, "height": height}))
        print(f"     screenshot: {path}")


def on_a_phone(page, base, failures, shots):
    page.navigate(base)
    page.wait_for(f"{STATE} === 'running' && document.documentElement.dataset.mode === 'graphics'")
    check(page.evaluate(HINT) == "tap the picture to go on", "a touch screen is told to tap", failures)
    check(not page.evaluate(PAGE_TEXT)["shown"], "no page text while the scene runs", failures)
    keep_screenshot(page, shots, "phone-scene.png", 390, 844)

    page.touch(*page.center_of("#screen"))
    page.wait_for(PAGE_UP, timeout=15)
    seen = page.evaluate(PAGE_TEXT)
    check(page.evaluate(STATE) == "running", "a tap ends the scene and the page comes up", failures)
    check(seen["picture"] < 720 and seen["shown"] and seen["size"] >= 12
          and seen["left"] >= 0 and seen["right"] <= 390 and seen["scrolls"] == "auto",
          f"the picture is {seen['picture']:.0f} px wide, so the page is also text below it, at "
          f"{seen['size']:.1f} px, within the screen's width and scrolled sideways", failures)
    rows = seen["text"].splitlines()
    check(len(rows) == 20 and "Jovreharbourne" in rows[5] and "-* sysops *-" in rows[15]
          and rows[4].startswith("\u00b7 \u00b7\u00b7\u2219\u2219--\u2500"),
          "the page text is the screen's 20 rows, its glyphs as Unicode", failures)
    check(page.evaluate(HINT) == "tap the picture to end", "on the page a tap is said to end it", failures)
    keep_screenshot(page, shots, "phone-page.png", 390, 844)

    page.touch(*page.center_of("#screen"))
    check(page.wait_for(f"{STATE} !== 'running' && {STATE}", timeout=10) == "ended",
          "another tap ends the program", failures)
    page.wait_for(FINISHED, timeout=10)
    after = page.evaluate(PAGE_TEXT)
    check(after["shown"] and after["text"] == seen["text"],
          "the same text stays below the picture after the end", failures)
    keep_screenshot(page, shots, "phone-ended.png", 390, 844)


# Every canvas draw logged as the picture's size and digest with the box drawn, before the
# page's own scripts run: two runs draw the same frames if their logs are equal.
FRAME_LOG = """
window.__frames = [];
const put = CanvasRenderingContext2D.prototype.putImageData;
CanvasRenderingContext2D.prototype.putImageData = function (image, ...box) {
  const words = new Int32Array(image.data.buffer, image.data.byteOffset, image.data.length >> 2);
  let digest = 0x811c9dc5 | 0;
  for (let i = 0; i < words.length; i++) digest = Math.imul(digest ^ words[i], 0x01000193);
  window.__frames.push([image.width, image.height, digest >>> 0, ...box].join(' '));
  return put.call(this, image, ...box);
};
"""


def replayed(page, base, failures):
    page.send("Page.addScriptToEvaluateOnNewDocument", {"source": FRAME_LOG})
    page.navigate(base + "?keys=space@1s,esc@3s&pace=fast")
    page.wait_for(FINISHED, timeout=30)
    first = page.evaluate("window.__frames.splice(0)")
    page.click(*page.center_of("#replay"))
    check(page.evaluate(STATE) in ("loading", "running") and page.evaluate(FINISHED) is False,
          "Replay starts another run", failures)
    page.wait_for(FINISHED, timeout=30)
    second = page.evaluate("window.__frames.splice(0)")
    differ = next((i for i, (a, b) in enumerate(zip(first, second)) if a != b), None)
    check(len(first) > 150 and first == second,
          f"the second run draws the first's {len(first)} frames ({len(second)} drawn"
          + (f", the first to differ is draw {differ}" if differ is not None else "") + ")", failures)
    check(page.evaluate(STATE) == "ended", "and ends as the first did", failures)


def embedded(page, base, failures):
    page.navigate(base + "?embed=1&pace=fast")
    page.wait_for(f"{STATE} === 'running'")
    layout = page.evaluate("""(() => {
      const r = document.getElementById('screen').getBoundingClientRect();
      const shown = [...document.querySelectorAll('body *')].filter(e => e.checkVisibility() && e.id);
      return {box: [r.x, r.y, r.width, r.height], shown: shown.map(e => e.id),
              scroll: [document.documentElement.scrollWidth, document.documentElement.scrollHeight]};
    })()""")
    check(layout["box"] == [0, 0, 640, 480] and layout["shown"] == ["stage", "screen"]
          and layout["scroll"] == [640, 480],
          f"?embed=1 shows the picture alone, filling the frame ({json.dumps(layout)})", failures)
    page.click(*page.center_of("#screen"))
    page.wait_for(PAGE_UP, timeout=15)
    check(not page.evaluate(PAGE_TEXT)["shown"], "a click ends the scene; no page text in a frame", failures)
    page.click(*page.center_of("#screen"))
    page.wait_for(f"{STATE} === 'ended'", timeout=10)
    page.wait_for(FINISHED, timeout=10)
    frames = page.evaluate("bbsIntro.stats.frames")
    page.click(*page.center_of("#screen"))
    check(page.wait_for(f"{STATE} === 'running' && bbsIntro.stats.frames < {frames}", timeout=10),
          "a click on the ended picture plays it again", failures)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--page-dir", required=True)
    parser.add_argument("--chromium")
    parser.add_argument("--screenshots", help="keep the phone's screenshots in this folder")
    args = parser.parse_args()
    if not os.path.exists(os.path.join(args.page_dir, "bbs-intro.wasm")):
        sys.exit(f"no page in {args.page_dir}: build the web page first "
                 "(cmake --preset web && cmake --build --preset web)")
    served = Served(args.page_dir)
    failures = []
    try:
        with browser.Browser(args.chromium) as chromium:
            on_a_phone(chromium.new_page(390, 844, phone=True), served.base, failures, args.screenshots)
            replayed(chromium.new_page(1000, 800), served.base, failures)
            embedded(chromium.new_page(640, 480), served.base, failures)
            said = [line for e in chromium.console for line in [browser.console_text(e)]]
    finally:
        served.server.shutdown()
    check(not said, "no console message at all" + "".join("\n       " + line for line in said), failures)
    refused = [f"{path} {code}" for path, code in served.requests if code >= 400]
    check(not refused and ("/favicon.png", 200) in served.requests,
          f"every request served, the icon among them ({', '.join(refused) or 'none refused'})", failures)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
