#!/usr/bin/env python3
"""The page shows what the native program shows: for several key scripts and instants, a
headless Chromium screenshot of the single-file page stopped there (?stop=) against
`bbs-intro --headless --screenshot` at the same instant, pixel for pixel.

    pixels_test.py --page build-web/bbs-intro-single.html --bbs-intro build/host/bbs-intro
"""
import argparse
import os
import subprocess
import sys
import tempfile
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402

# Key script, instants across both phases (power-on, the fade-in, the scene, the flash to
# white, the text page under the copper bar, the screen DOS is left with), and where the
# native run may stop.
CASES = [
    ("space@8s,esc@16s",
     ["0s", "f1", "0.4s", "1.5s", "f300", "7.99s", "8.1s", "8.35s", "9s", "12.5s", "15.5s", "20s"],
     "21s"),
    # An early key, and Esc held long enough for the keyboard's repeat.
    ("a@2.5s+1s, esc@5s+2s", ["2.6s", "3.2s", "f420", "8s"], "9s"),
    # No keys: the scene goes on.
    ("", ["f900"], "f901"),
]

# The canvas one screen pixel per picture pixel, so that a screenshot is the picture itself.
ONE_TO_ONE = """(() => {
  const canvas = document.getElementById('screen');
  canvas.style.cssText = 'width: auto; height: auto';
  document.getElementById('stage').style.cssText = 'width: auto; aspect-ratio: auto; display: inline-block';
  const r = canvas.getBoundingClientRect();
  return {x: r.x, y: r.y, width: r.width, height: r.height};
})()"""


def native_screenshots(bbs_intro, script, instants, until, folder):
    paths = [os.path.join(folder, f"native-{i}.png") for i in range(len(instants))]
    command = [bbs_intro, "--headless", "--console", "screen", "--keys", script, "--until", until]
    for when, path in zip(instants, paths):
        command += ["--screenshot", f"{when}={path}"]
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
    return paths


def page_screenshot(page, url):
    page.navigate(url)
    state = page.wait_for(
        "['halted', 'failed'].includes(document.documentElement.dataset.state)"
        " && document.documentElement.dataset.state")
    if state != "halted":
        error = page.evaluate("document.getElementById('error').textContent")
        raise AssertionError(f"{url}: {error}")
    return page.screenshot(page.evaluate(ONE_TO_ONE))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--page", required=True)
    parser.add_argument("--bbs-intro", required=True)
    parser.add_argument("--chromium")
    args = parser.parse_args()
    if not os.path.exists(args.page):
        sys.exit(f"no {args.page}: build the web page first (cmake --preset web && cmake --build --preset web)")
    page_url = "file://" + urllib.parse.quote(os.path.abspath(args.page))

    failures, compared = [], 0
    with tempfile.TemporaryDirectory(prefix="bbs-web-pixels-") as folder, \
            browser.Browser(args.chromium) as chromium:
        page = chromium.new_page(1000, 800)
        for script, instants, until in CASES:
            natives = native_screenshots(args.bbs_intro, script, instants, until, folder)
            for when, native in zip(instants, natives):
                query = urllib.parse.urlencode({"keys": script, "stop": when, "pace": "fast"},
                                               quote_via=urllib.parse.quote)
                shot = page_screenshot(page, page_url + "?" + query)
                got = browser.png_pixels(shot)
                want = browser.png_pixels(open(native, "rb").read())
                compared += 1
                name = f'keys "{script}" at {when}'
                if got[:2] != want[:2]:
                    failures.append(f"{name}: page {got[0]}x{got[1]}, native {want[0]}x{want[1]}")
                    continue
                differ = sum(1 for i in range(0, len(want[2]), 3) if got[2][i:i + 3] != want[2][i:i + 3])
                if differ:
                    kept = os.path.join(tempfile.gettempdir(), f"bbs-web-{len(failures)}.png")
                    open(kept, "wb").write(shot)
                    failures.append(f"{name}: {differ} of {want[0] * want[1]} pixels differ (page: {kept})")
                else:
                    print(f"{name}: {want[0]}x{want[1]}, identical")
    for f in failures:
        print("FAIL " + f)
    print(f"{compared - len(failures)} of {compared} instants identical")
    return 1 if failures or compared == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
