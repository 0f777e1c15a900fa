"""Headless Chromium for the page's tests and benchmarks, driven over the DevTools protocol.

The browser talks on a pipe (--remote-debugging-pipe: commands in on fd 3, replies and
events out on fd 4, each message JSON ending in a NUL byte), so nothing but the standard
library is needed: no websocket client, no browser automation package. Key presses go
through Input.dispatchKeyEvent, which the page receives as real, trusted KeyboardEvents.

Chromium is BBS_CHROMIUM if set, else `chromium` (or `chromium-browser`) on PATH. Its
profile, its temporary files and its sockets go in a short directory of its own: a socket's
path holds at most 107 bytes, and Chromium dies at start with a long TMPDIR.

Console messages, uncaught exceptions and the browser's own log lines (a failed load among
them) of every page are kept in Browser.console, for tests that want none.
"""
import base64
import fcntl
import json
import os
import select
import shutil
import subprocess
import tempfile
import time


def find_chromium(given=None):
    for candidate in (given, os.environ.get("BBS_CHROMIUM"), "chromium", "chromium-browser"):
        if candidate:
            path = shutil.which(candidate)
            if path:
                return path
    raise SystemExit("no Chromium: install chromium or set BBS_CHROMIUM to its path")


class BrowserError(Exception):
    pass


# Chromium puts its singleton socket in TMPDIR/org.chromium.Chromium.XXXXXX/SingletonSocket;
# the kernel takes 107 bytes of path for a socket.
SOCKET_PATH_MAX = 107
SOCKET_TAIL = "/org.chromium.Chromium.XXXXXX/SingletonSocket"


def short_directory(parents=("/tmp", "/dev/shm", "/var/tmp")):
    """A fresh directory whose path leaves room for Chromium's sockets under it."""
    tried = []
    for parent in dict.fromkeys((*parents, tempfile.gettempdir())):
        try:
            folder = tempfile.mkdtemp(prefix="bbs-cr-", dir=parent)
        except OSError as e:
            tried.append(f"{parent}: {e.strerror}")
            continue
        if len(folder) + len(SOCKET_TAIL) <= SOCKET_PATH_MAX:
            return folder
        os.rmdir(folder)
        tried.append(f"{parent}: too long a path")
    raise BrowserError("no directory short enough for Chromium's sockets (" + "; ".join(tried) + ")")


CONSOLE_EVENTS = ("Runtime.consoleAPICalled", "Runtime.exceptionThrown", "Log.entryAdded")


def console_text(event):
    """One line for a console message, an exception or a log entry."""
    params = event.get("params", {})
    if event["method"] == "Runtime.consoleAPICalled":
        words = [str(a.get("value", a.get("description", ""))) for a in params.get("args", [])]
        return f"console.{params.get('type')}: " + " ".join(words)
    if event["method"] == "Runtime.exceptionThrown":
        details = params.get("exceptionDetails", {})
        return "exception: " + details.get("exception", {}).get("description", details.get("text", ""))
    entry = params.get("entry", {})
    return f"{entry.get('source')} {entry.get('level')}: {entry.get('text')} {entry.get('url', '')}".rstrip()


class Browser:
    """One headless Chromium with a fresh profile; close() ends it and removes the profile."""

    def __init__(self, chromium=None, extra_args=()):
        self.home = short_directory()
        self.profile = os.path.join(self.home, "profile")
        self.log_path = os.path.join(self.home, "chromium.log")
        self.console = []
        to_browser_r, self._to_browser = os.pipe()
        self._from_browser, from_browser_w = os.pipe()
        low_ends = (to_browser_r, from_browser_w)
        args = [
            find_chromium(chromium),
            "--headless",
            "--disable-gpu",
            "--disable-quic",
            "--no-first-run",
            "--disable-background-networking",
            "--disable-component-update",
            "--disable-sync",
            "--disable-background-timer-throttling",
            "--disable-renderer-backgrounding",
            "--disable-backgrounding-occluded-windows",
            "--force-color-profile=srgb",
            "--hide-scrollbars",
            "--remote-debugging-pipe",
            "--user-data-dir=" + self.profile,
            *extra_args,
        ]
        if os.geteuid() == 0:
            args.append("--no-sandbox")  # Chromium refuses to run as root with its sandbox

        # The browser's ends go to fds 3 and 4 in the child; from above 10 first, so that
        # neither is overwritten before it is copied.
        to_browser_r = fcntl.fcntl(to_browser_r, fcntl.F_DUPFD_CLOEXEC, 10)
        from_browser_w = fcntl.fcntl(from_browser_w, fcntl.F_DUPFD_CLOEXEC, 10)

        def give_pipes():
            os.dup2(to_browser_r, 3)  # dup2 leaves the copies open across exec
            os.dup2(from_browser_w, 4)

        with open(self.log_path, "wb") as log:
            self.process = subprocess.Popen(
                args, preexec_fn=give_pipes, close_fds=False, env=dict(os.environ, TMPDIR=self.home),
                stdin=subprocess.DEVNULL, stdout=log, stderr=log)
        for fd in (to_browser_r, from_browser_w, *low_ends):
            os.close(fd)
        self._buffer = b""
        self._next_id = 0
        self._events = []

    def close(self):
        try:
            self.send("Browser.close")
        except (BrowserError, OSError):
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        for fd in (self._to_browser, self._from_browser):
            try:
                os.close(fd)
            except OSError:
                pass
        shutil.rmtree(self.home, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def _died(self):
        """Why Chromium went: its exit status and the last line it wrote."""
        try:
            status = self.process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            status = "none yet"
        try:
            lines = open(self.log_path, "rb").read().decode(errors="replace").strip().splitlines()
        except OSError:
            lines = []
        fatal = [line for line in lines if ":FATAL:" in line]
        said = (fatal or lines or ["nothing"])[-1]
        return BrowserError(f"Chromium closed its pipe (exit status {status}); it said: {said}")

    # ---- the protocol ----
    def _read_message(self):
        while b"\0" not in self._buffer:
            chunk = os.read(self._from_browser, 1 << 20)
            if not chunk:
                raise self._died()
            self._buffer += chunk
        message, self._buffer = self._buffer.split(b"\0", 1)
        message = json.loads(message)
        if message.get("method") in CONSOLE_EVENTS:
            self.console.append(message)
        return message

    def send(self, method, params=None, session=None):
        self._next_id += 1
        message = {"id": self._next_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        try:
            os.write(self._to_browser, json.dumps(message).encode() + b"\0")
        except BrokenPipeError:
            raise self._died() from None
        while True:
            reply = self._read_message()
            if reply.get("id") == self._next_id:
                if "error" in reply:
                    raise BrowserError(f"{method}: {reply['error'].get('message')}")
                return reply.get("result", {})
            self._events.append(reply)

    def wait_event(self, method, session, timeout):
        end = time.monotonic() + timeout
        while True:
            for i, event in enumerate(self._events):
                if event.get("method") == method and event.get("sessionId") == session:
                    del self._events[: i + 1]
                    return event.get("params", {})
            self._events.clear()
            if time.monotonic() > end:
                raise BrowserError(f"timed out after {timeout}s waiting for {method}")
            if b"\0" not in self._buffer:
                left = max(0.0, end - time.monotonic())
                if not select.select([self._from_browser], [], [], left)[0]:
                    continue
            self._events.append(self._read_message())

    def new_page(self, width=800, height=700, phone=False):
        """A tab of width x height CSS pixels; a phone's has a touch screen and no mouse."""
        target = self.send("Target.createTarget", {"url": "about:blank"})["targetId"]
        session = self.send("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
        return Page(self, target, session, width, height, phone)


class Page:
    def __init__(self, browser, target, session, width, height, phone=False):
        self.browser, self.target, self.session = browser, target, session
        self.send("Page.enable")
        self.send("Runtime.enable")
        self.send("Log.enable")
        self.send("Emulation.setDeviceMetricsOverride",
                  {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": phone})
        if phone:
            self.send("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})

    def console(self):
        """This page's console messages, exceptions and log lines so far, one line each."""
        return [console_text(e) for e in self.browser.console if e.get("sessionId") == self.session]

    def send(self, method, params=None):
        return self.browser.send(method, params, self.session)

    def close(self):
        self.browser.send("Target.closeTarget", {"targetId": self.target})

    def navigate(self, url, timeout=30.0):
        """Opens `url` and returns once its load event has fired."""
        self.browser._events.clear()
        result = self.send("Page.navigate", {"url": url})
        if result.get("errorText"):
            raise BrowserError(f"{url}: {result['errorText']}")
        self.browser.wait_event("Page.loadEventFired", self.session, timeout)

    def evaluate(self, expression):
        result = self.send("Runtime.evaluate", {"expression": expression, "returnByValue": True})
        if "exceptionDetails" in result:
            raise BrowserError(f"{expression}: {result['exceptionDetails'].get('text')}")
        return result["result"].get("value")

    def wait_for(self, expression, timeout=30.0, poll=0.02):
        """Polls until `expression` is truthy and returns its value."""
        end = time.monotonic() + timeout
        while True:
            value = self.evaluate(expression)
            if value:
                return value
            if time.monotonic() > end:
                raise BrowserError(f"timed out after {timeout}s waiting for {expression}")
            time.sleep(poll)

    def state(self):
        return self.evaluate("document.documentElement.dataset.state")

    def screenshot(self, clip):
        """PNG bytes of the viewport's rectangle {x, y, width, height}, one pixel per pixel."""
        params = {"format": "png", "clip": dict(clip, scale=1), "captureBeyondViewport": False}
        return base64.b64decode(self.send("Page.captureScreenshot", params)["data"])

    def key(self, code, key, key_code, down, modifiers=0):
        """A key going down or up; modifiers: Alt 1, Ctrl 2, Meta 4, Shift 8."""
        self.send("Input.dispatchKeyEvent", {
            "type": "keyDown" if down else "keyUp",
            "code": code, "key": key, "windowsVirtualKeyCode": key_code, "modifiers": modifiers,
        })

    def tap(self, code, key, key_code, hold=0.1):
        self.key(code, key, key_code, True)
        time.sleep(hold)
        self.key(code, key, key_code, False)

    def center_of(self, selector):
        return self.evaluate(f"(() => {{ const r = document.querySelector({json.dumps(selector)})"
                             ".getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2]; })()")

    def touch(self, x, y, hold=0.05):
        """A finger on (x, y) and off again."""
        self.send("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": [{"x": x, "y": y}]})
        time.sleep(hold)
        self.send("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})

    def click(self, x, y):
        """The left mouse button at (x, y), down and up."""
        for kind in ("mousePressed", "mouseReleased"):
            self.send("Input.dispatchMouseEvent",
                      {"type": kind, "x": x, "y": y, "button": "left", "buttons": 1, "clickCount": 1})


# ---- pictures ----
def png_pixels(data):
    """(width, height, RGB bytes) of a PNG, alpha dropped, through ImageMagick."""
    size = subprocess.run(["identify", "-format", "%w %h", "png:-"], input=data,
                          capture_output=True, check=True).stdout.split()
    rgb = subprocess.run(["convert", "png:-", "-depth", "8", "rgb:-"], input=data,
                         capture_output=True, check=True).stdout
    return int(size[0]), int(size[1]), rgb
