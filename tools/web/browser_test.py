#!/usr/bin/env python3
"""The browser build played as a phone player would: a phone-sized headless Chromium with touch
opens /play/ of a peelora-server on loopback, creates an account, plays one whole free-play
game by touch (strokes across the card, a tap on an answer), checks that the backend added the
game's points, reloads the page and checks that the account is still there, then shares the score's
picture and the menu's link through a stand-in share sheet and the link again through the
clipboard. Screenshots of the menu, a scratch round, the final score and the copied link's notice
go to the folder given.

    browser_test.py SERVER_PROGRAM SITE_FOLDER CATALOGUE SCREENSHOT_FOLDER
"""
import json
import os
import random
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from devtools import Browser  # noqa: E402


class Game:
    def __init__(self, browser):
        self.browser = browser

    def locate(self, path=""):
        text = self.browser.evaluate(
            "typeof Module !== 'undefined' && Module.calledRun ? "
            "Module.ccall('peelora_test_locate', 'string', ['string'], [%s]) : '{}'" % json.dumps(path))
        return json.loads(text or "{}")

    def scene(self):
        return self.locate().get("scene")

    def wait(self, what, condition, timeout=60):
        end = time.time() + timeout
        while time.time() < end:
            if condition():
                return
            self.browser.pump(0.2)
        raise AssertionError("timed out waiting for %s (scene %s); console:\n%s"
                             % (what, self.scene(), "\n".join(self.browser.console[-25:])))

    def wait_scene(self, name, timeout=60):
        self.wait("scene " + name, lambda: self.scene() == name, timeout)

    def point(self, path):
        found = self.locate(path)
        if not found.get("found"):
            raise AssertionError("%s is not on the screen (scene %s)" % (path, found.get("scene")))
        box = json.loads(self.browser.evaluate("JSON.stringify(document.getElementById('canvas').getBoundingClientRect())"))
        return box["left"] + found["x"] * box["width"], box["top"] + found["y"] * box["height"]

    def tap(self, path):
        self.browser.tap(*self.point(path))
        self.browser.pump(0.3)

    def shown(self, path):
        return self.locate(path).get("found", False)


# Stands in for the system's share sheet, which headless Chromium has not: keeps what it is given.
SHARE_SHEET = """
window.peeloraShares = [];
navigator.canShare = function () { return true; };
navigator.share = function (data) {
  var files = (data.files || []).map(function (file) { return {type: file.type, size: file.size}; });
  window.peeloraShares.push({text: data.text || '', url: data.url || '', files: files});
  return Promise.resolve();
};
"""


def shared(game, browser):
    """Taps the scene's share button and returns what reached the stand-in share sheet."""
    browser.evaluate(SHARE_SHEET)
    game.tap("ShareButton")
    game.wait("the share sheet", lambda: browser.evaluate("window.peeloraShares.length") == 1, 10)
    return browser.evaluate("window.peeloraShares[0]")


def check_sharing(game, browser, url, shots, picture_share):
    """The score's picture and message, then the menu's link, go to the share sheet; without one
    the link is copied to the clipboard."""
    text, files = picture_share["text"], picture_share["files"]
    if not (files and files[0]["type"] == "image/png" and files[0]["size"] > 0 and "https://" in text):
        raise AssertionError("the score was not shared as a picture with a link: %s" % picture_share)
    if game.shown("WeeklyDialog/Panel/ButtonOk"):
        game.tap("WeeklyDialog/Panel/ButtonOk")
    link = shared(game, browser)["url"]
    if not link.startswith("https://") or link not in text:
        raise AssertionError("the menu shared %r, the score's message has %r" % (link, text))
    browser.call("Browser.grantPermissions", origin=url, permissions=["clipboardReadWrite", "clipboardSanitizedWrite"])
    browser.call("Emulation.setFocusEmulationEnabled", enabled=True)
    browser.evaluate("navigator.share = undefined; navigator.clipboard.writeText('')")
    game.tap("ShareButton")
    game.wait("the link on the clipboard", lambda: browser.evaluate("navigator.clipboard.readText()") == link, 10)
    browser.screenshot(os.path.join(shots, "4-link-copied.png"))
    print("shared the score's picture and the menu's link; without a share sheet the link was copied")


def start_server(program, site, catalogue, folder):
    server = subprocess.Popen([program, "--listen", "127.0.0.1:0", "--db", "sqlite:" + os.path.join(folder, "db.sqlite"),
                               "--catalogue", catalogue, "--web-root", site],
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    line = server.stdout.readline().strip()
    if not line.startswith("listening on "):
        server.kill()
        raise RuntimeError("peelora-server did not start: " + line)
    return server, line[len("listening on "):]


def score_reply(console):
    """The backend's answer to the game's points, as the game logged it."""
    prefix = "Score send to the server "
    for line in console:
        if prefix in line:
            return json.loads(line[line.index(prefix) + len(prefix):])
    return None


def play(game, browser, shots, name):
    game.wait("the name form", lambda: any("There is no user for this deviceId" in line for line in browser.console))
    game.wait_scene("CreateUser")
    game.tap("UsernameField")
    for character in name:
        browser.call("Input.dispatchKeyEvent", type="keyDown", text=character, key=character)
        browser.call("Input.dispatchKeyEvent", type="keyUp", key=character)
    game.tap("CreateUserButton")
    game.wait_scene("MainMenu")
    browser.pump(1.0)
    if game.shown("WeeklyDialog/Panel/ButtonOk"):
        game.tap("WeeklyDialog/Panel/ButtonOk")
    browser.screenshot(os.path.join(shots, "1-menu.png"))
    game.tap("FreePlayButton")
    rounds = 0
    while True:
        game.wait("a scratch card", lambda: game.scene() == "SinglePlayerScene" and game.shown("ScratchCard")
                  and not game.shown("LoadingScreen"), 90)
        rounds += 1
        left, top = game.point("ScratchCard")
        for offset in (-40, 40):
            browser.stroke([(left - 120 + step * 24, top + offset - 40 + step * 8) for step in range(11)])
        browser.pump(0.5)
        if rounds == 1:
            browser.screenshot(os.path.join(shots, "2-scratch.png"))
        game.tap("GuessButton")
        game.wait_scene("GuessingScene")
        browser.pump(0.5)
        game.tap("Option%d" % random.randint(1, 4))
        game.wait("the next button", lambda: game.shown("ButtonNext"))
        browser.pump(2.0)
        game.tap("ButtonNext")
        game.wait("the next scene", lambda: game.scene() in ("SinglePlayerScene", "FinalScoreScene"))
        if game.scene() == "FinalScoreScene":
            break
    game.wait("the score sent", lambda: any("Score send to the server" in line for line in browser.console), 30)
    browser.pump(2.0)
    browser.screenshot(os.path.join(shots, "3-final-score.png"))
    return rounds, shared(game, browser)


def main():
    program, site, catalogue, shots = sys.argv[1:5]
    os.makedirs(shots, exist_ok=True)
    folder = tempfile.mkdtemp(prefix="peelora-browser-test-")
    server, url = start_server(program, site, catalogue, folder)
    browser = Browser()
    try:
        game = Game(browser)
        browser.navigate(url + "/play/")
        name = "Webplayer%04d" % random.randint(0, 9999)
        rounds, picture_share = play(game, browser, shots, name)
        reply = score_reply(browser.console)
        if reply != {"freePlayDailyCount": 1, "status": "OK_ADDED"}:
            raise AssertionError("the backend did not add the game's points: %s" % reply)
        print("played %d rounds as %s; the backend added the points" % (rounds, name))
        seen = len(browser.console)
        browser.reload()
        browser.wait_for_console("Ok there is user for this device = " + name, 60, seen)
        game.wait_scene("MainMenu")
        print("after a reload the account is still there")
        browser.pump(1.0)
        check_sharing(game, browser, url, shots, picture_share)
    except Exception:
        browser.screenshot(os.path.join(shots, "failure.png"))
        raise
    finally:
        browser.close()
        server.terminate()
        server.wait(timeout=10)


if __name__ == "__main__":
    main()
