"""A small client of Chromium's DevTools protocol for the browser tests: starts a headless
Chromium from Debian's package, opens one page and drives it as a phone (touch) or a computer
would, reads the page's console and the browser's own messages about it (a refused script or
style, a failed load) and takes screenshots."""
import base64
import json
import os
import re
import shutil
import subprocess
import tempfile
import threading
import time
import urllib.request

import websocket  # Debian's python3-websocket


class Browser:
    def __init__(self, width=412, height=860, scale=2, mobile=True):
        executable = os.environ.get("PEELORA_CHROMIUM") or shutil.which("chromium")
        if not executable:
            raise RuntimeError("chromium not found (install Debian's chromium package or set PEELORA_CHROMIUM)")
        self.profile = tempfile.mkdtemp(prefix="peelora-chromium-")
        arguments = [executable, "--headless=new", "--disable-gpu", "--enable-unsafe-swiftshader",
                     "--disable-quic", "--no-first-run", "--disable-background-networking",
                     "--disable-component-update", "--disable-sync", "--autoplay-policy=no-user-gesture-required",
                     "--user-data-dir=" + self.profile, "--remote-debugging-port=0",
                     "--window-size=%d,%d" % (width, height), "about:blank"]
        # Chromium's sandbox cannot start as root; the project's users are not root.
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            arguments.insert(1, "--no-sandbox")
        self.process = subprocess.Popen(arguments, stderr=subprocess.PIPE, text=True)
        port = None
        deadline = time.time() + 30
        while time.time() < deadline and port is None:
            line = self.process.stderr.readline()
            found = re.search(r"DevTools listening on ws://[^:]+:(\d+)/", line)
            if found:
                port = int(found.group(1))
        if port is None:
            raise RuntimeError("chromium did not open its DevTools port")
        threading.Thread(target=self._drain, daemon=True).start()
        pages = json.load(urllib.request.urlopen("http://127.0.0.1:%d/json" % port))
        page = next(p for p in pages if p["type"] == "page")
        self.socket = websocket.create_connection(page["webSocketDebuggerUrl"], timeout=60)
        self.next_id = 0
        self.console = []
        self.call("Runtime.enable")
        self.call("Page.enable")
        self.call("Log.enable")
        self.resize(width, height, scale, mobile)

    def resize(self, width, height, scale=2, mobile=True):
        self.call("Emulation.setDeviceMetricsOverride",
                  width=width, height=height, deviceScaleFactor=scale, mobile=mobile)
        self.call("Emulation.setTouchEmulationEnabled", enabled=mobile, maxTouchPoints=1)
        self.width, self.height, self.scale, self.mobile = width, height, scale, mobile

    def _drain(self):
        for _ in self.process.stderr:
            pass

    def _handle(self, message):
        if message.get("method") == "Runtime.consoleAPICalled":
            text = " ".join(str(a.get("value", a.get("description", ""))) for a in message["params"]["args"])
            self.console.append(text)
        elif message.get("method") == "Runtime.exceptionThrown":
            d = message["params"]["exceptionDetails"]; self.console.append("exception: " + d.get("exception", {}).get("description", d.get("text", "")))
        elif message.get("method") == "Log.entryAdded":
            entry = message["params"]["entry"]
            self.console.append("browser %s: %s %s" % (entry.get("level"), entry.get("text"), entry.get("url", "")))

    def call(self, method, **params):
        self.next_id += 1
        wanted = self.next_id
        self.socket.send(json.dumps({"id": wanted, "method": method, "params": params}))
        while True:
            message = json.loads(self.socket.recv())
            if message.get("id") == wanted:
                if "error" in message:
                    raise RuntimeError("%s: %s" % (method, message["error"]))
                return message.get("result", {})
            self._handle(message)

    def pump(self, seconds):
        """Reads events for a while (console lines arrive as events)."""
        self.socket.settimeout(0.1)
        end = time.time() + seconds
        try:
            while time.time() < end:
                try:
                    self._handle(json.loads(self.socket.recv()))
                except websocket.WebSocketTimeoutException:
                    pass
        finally:
            self.socket.settimeout(60)

    def wait_for_console(self, pattern, timeout=60, start=0):
        """Waits until a console line from index `start` on matches; returns its index."""
        end = time.time() + timeout
        while time.time() < end:
            for index in range(start, len(self.console)):
                if re.search(pattern, self.console[index]):
                    return index
            self.pump(0.2)
        raise AssertionError("no console line matched %r; the last lines:\n%s" % (pattern, "\n".join(self.console[-30:])))

    def navigate(self, url):
        self.call("Page.navigate", url=url)

    def reload(self):
        self.call("Page.reload", ignoreCache=False)

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=True)
        return result.get("result", {}).get("value")

    def screenshot(self, path, whole_page=False):
        """The viewport, or with whole_page the page from top to bottom: the viewport is made as tall
        as the page for the picture, so that what fills the viewport's height fills the page's."""
        if whole_page:
            height = self.call("Page.getLayoutMetrics")["cssContentSize"]["height"]
            width, viewport = self.width, self.height
            self.resize(width, max(int(height), viewport), self.scale, self.mobile)
            self.pump(0.5)
            data = self.call("Page.captureScreenshot", format="png")["data"]
            self.resize(width, viewport, self.scale, self.mobile)
        else:
            data = self.call("Page.captureScreenshot", format="png")["data"]
        with open(path, "wb") as out:
            out.write(base64.b64decode(data))

    def touch(self, kind, x, y):
        points = [] if kind == "touchEnd" else [{"x": x, "y": y, "id": 1, "radiusX": 4, "radiusY": 4, "force": 1}]
        self.call("Input.dispatchTouchEvent", type=kind, touchPoints=points)

    def tap(self, x, y):
        self.touch("touchStart", x, y)
        self.pump(0.1)
        self.touch("touchEnd", x, y)
        self.pump(0.1)

    def stroke(self, points, step_seconds=0.02):
        self.touch("touchStart", *points[0])
        for point in points[1:]:
            self.pump(step_seconds)
            self.touch("touchMove", *point)
        self.pump(step_seconds)
        self.touch("touchEnd", *points[-1])

    def type_text(self, text):
        self.call("Input.insertText", text=text)

    def press_key(self, key, code, key_code):
        for kind in ("rawKeyDown", "keyUp"):
            self.call("Input.dispatchKeyEvent", type=kind, key=key, code=code, windowsVirtualKeyCode=key_code)

    def close(self):
        try:
            self.call("Browser.close")
        except Exception:
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
        shutil.rmtree(self.profile, ignore_errors=True)
