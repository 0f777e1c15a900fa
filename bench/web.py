#!/usr/bin/env python3
"""The web page's size, start-up, cost and pacing, in headless Chromium on localhost.

    bench/web.py [--page-dir build-web/page] [--seconds 10] [--runs 5]

- sizes: the .wasm, the .js, the .html, the icon and the font, raw and gzip -9 (what a server that
  compresses sends), and the single-file page. Target: gzip total under 100 KB.
- first frame: from navigation (performance.timeOrigin) to the first frame the program
  hands to the canvas, over HTTP from 127.0.0.1 with the browser's cache off; median and
  best of RUNS loads. Target: under 150 ms.
- CPU: CPU seconds per wall second of the whole browser (every Chromium process) for an
  empty page, a page that only draws a 320 x 200 canvas at 70 Hz, and the intro (in the
  scene, and on the text page under the copper bar), each over SECONDS.
- pacing: for the intro, canvas draws per second, how many emulated frames went undrawn,
  and how the draw intervals stray from the 70.09 Hz grid (mean, standard deviation, p99
  and worst deviation from 1/70.086 s).

Numbers from a shared machine are noisy; the CPU figures are the lowest of RUNS.
"""
import argparse
import functools
import gzip
import http.server
import os
import statistics
import sys
import threading
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "tests", "web"))
import browser  # noqa: E402

FRAME_MS = 1000 / 70.086

EMPTY_PAGE = b"<!doctype html><html><head><meta charset=utf-8><title>empty</title></head><body></body></html>"

# A canvas the intro's size, drawn whole on the same 70 Hz timer grid the page keeps, two
# pictures in turn: the cost of the drawing alone.
CANVAS_PAGE = b"""<!doctype html><html><head><meta charset=utf-8><title>canvas</title></head><body>
<canvas id=c width=320 height=200 style="width:640px;height:480px;image-rendering:pixelated"></canvas>
<script>
const ctx = document.getElementById('c').getContext('2d', {alpha: false});
const pictures = [0, 1].map(k => {
  const img = new ImageData(320, 200);
  for (let i = 0; i < img.data.length; i += 4) {
    img.data[i] = (i >> 2) % 320 ^ k * 255; img.data[i + 1] = (i >> 10) & 255; img.data[i + 2] = k * 200; img.data[i + 3] = 255;
  }
  return img;
});
const start = performance.now();
let n = 0;
function frame() {
  ctx.putImageData(pictures[n & 1], 0, 0);
  n++;
  setTimeout(frame, Math.max(0, start + n * 1000 / 70.086 - performance.now()));
}
frame();
</script></body></html>"""

# Counts every canvas draw with its time, before the page's own scripts run.
DRAW_LOG = """
window.__draws = [];
const put = CanvasRenderingContext2D.prototype.putImageData;
CanvasRenderingContext2D.prototype.putImageData = function (...args) {
  window.__draws.push(performance.now());
  return put.apply(this, args);
};
"""


class Handler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def do_GET(self):
        extra = {"/empty.html": EMPTY_PAGE, "/canvas.html": CANVAS_PAGE}.get(self.path)
        if extra is None:
            return super().do_GET()
        self.send_response(200)
        self.send_header("Content-Type", "text/html")
        self.send_header("Content-Length", str(len(extra)))
        self.end_headers()
        self.wfile.write(extra)


def serve(folder):
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Handler, directory=folder))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, f"http://127.0.0.1:{server.server_address[1]}/"


def sizes(page_dir, single):
    print("sizes (bytes)          raw     gzip -9")
    total_raw = total_gz = 0
    for name in ("bbs-intro.wasm", "bbs-intro.js", "index.html", "favicon.png", "default8x16.psf.gz"):
        data = open(os.path.join(page_dir, name), "rb").read()
        gz = len(gzip.compress(data, 9)) if not name.endswith(".gz") else len(data)
        total_raw += len(data)
        total_gz += gz
        print(f"  {name:20} {len(data):7}  {gz:7}")
    print(f"  {'total':20} {total_raw:7}  {total_gz:7}   (target: gzip total < 100 KB = 102400)")
    if os.path.exists(single):
        data = open(single, "rb").read()
        print(f"  {'single-file page':20} {len(data):7}  {len(gzip.compress(data, 9)):7}")


def browser_pids(root):
    """The browser and every process under it."""
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                fields = open(f"/proc/{entry}/stat").read().rsplit(")", 1)[1].split()
            except OSError:
                continue
            children.setdefault(int(fields[1]), []).append(int(entry))
    pids, todo = [], [root]
    while todo:
        pid = todo.pop()
        pids.append(pid)
        todo += children.get(pid, [])
    return pids


def cpu_ticks(root):
    """Clock ticks used so far, per process of the browser."""
    ticks = {}
    for pid in browser_pids(root):
        try:
            fields = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        ticks[pid] = int(fields[11]) + int(fields[12])  # utime, stime
    return ticks


def ticks_between(before, after):
    """What the processes used between two samples: those that lived through both, and all
    of each that started in between (one that ended in between took its ticks with it)."""
    return sum(t - before.get(pid, 0) for pid, t in after.items())


def cpu_per_second(chromium, page, url, seconds, settle, intro=False):
    """CPU seconds per second of the whole browser while `url` runs; for the intro also the
    canvas draws and the frames the program handed over in that time."""
    if intro:
        script = page.send("Page.addScriptToEvaluateOnNewDocument", {"source": DRAW_LOG})["identifier"]
    page.navigate(url)
    time.sleep(settle)
    if intro:
        f0 = page.evaluate("window.__draws.length = 0, bbsIntro.stats.frames")
    ticks_per_s = os.sysconf("SC_CLK_TCK")
    t0, c0 = time.monotonic(), cpu_ticks(chromium.process.pid)
    time.sleep(seconds)
    c1, t1 = cpu_ticks(chromium.process.pid), time.monotonic()
    used = ticks_between(c0, c1)
    draws, frames = [], 0
    if intro:
        draws, f1 = page.evaluate("[window.__draws.slice(), bbsIntro.stats.frames]")
        frames = f1 - f0
        page.send("Page.removeScriptToEvaluateOnNewDocument", {"identifier": script})
    return used / ticks_per_s / (t1 - t0), draws, frames


def pacing(draws, frames_emulated, frames_drawn):
    intervals = [b - a for a, b in zip(draws, draws[1:])]
    if len(intervals) < 2:
        return "too few draws"
    deviation = sorted(abs(i - FRAME_MS) for i in intervals)
    p99 = deviation[min(len(deviation) - 1, int(0.99 * len(deviation)))]
    span = (draws[-1] - draws[0]) / 1000
    return (f"{len(intervals) / span:.2f} draws/s (grid 70.086), "
            f"interval {statistics.mean(intervals):.3f} ms mean, {statistics.pstdev(intervals):.3f} ms sd, "
            f"deviation p99 {p99:.2f} ms, worst {deviation[-1]:.2f} ms; "
            f"{frames_emulated - frames_drawn} of {frames_emulated} emulated frames undrawn")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--page-dir", default="build-web/page")
    parser.add_argument("--single", default=None)
    parser.add_argument("--seconds", type=float, default=10)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--chromium")
    args = parser.parse_args()
    page_dir = os.path.abspath(args.page_dir)
    single = args.single or os.path.join(os.path.dirname(page_dir), "bbs-intro-single.html")
    if not os.path.exists(os.path.join(page_dir, "bbs-intro.wasm")):
        sys.exit(f"no page in {page_dir}: cmake --preset web && cmake --build --preset web")

    sizes(page_dir, single)
    server, base = serve(page_dir)
    try:
        with browser.Browser(args.chromium) as chromium:
            page = chromium.new_page(1000, 800)
            page.send("Network.enable")
            page.send("Network.setCacheDisabled", {"cacheDisabled": True})

            firsts = []
            for _ in range(args.runs):
                page.navigate(base + "?pace=real")
                firsts.append(page.wait_for("bbsIntro.stats.firstFrameMs", timeout=10))
                page.navigate("about:blank")
            print(f"first frame: median {statistics.median(firsts):.1f} ms, best {min(firsts):.1f} ms "
                  f"over {len(firsts)} loads (target < 150 ms)")

            print(f"CPU seconds per second of the whole browser, lowest of {args.runs} runs of {args.seconds:g} s:")
            cases = [
                ("empty page", base + "empty.html", 1.0, False),
                ("canvas at 70 Hz", base + "canvas.html", 1.0, False),
                ("intro, the scene", base + "?keys=", 1.5, True),
                ("intro, the text page", base + "?keys=space@1s", 3.0, True),
            ]
            for name, url, settle, intro in cases:
                best, best_pacing = None, ""
                for _ in range(args.runs):
                    page.navigate("about:blank")
                    time.sleep(0.5)  # the last page's processes gone
                    cpu, draws, frames = cpu_per_second(chromium, page, url, args.seconds, settle, intro)
                    if best is None or cpu < best:
                        best, best_pacing = cpu, pacing(draws, frames, len(draws)) if intro else ""
                print(f"  {name:22} {best:.3f}")
                if best_pacing:
                    print(f"    pacing: {best_pacing}")
    finally:
        server.shutdown()


if __name__ == "__main__":
    main()
