#!/usr/bin/env python3
"""The operator console as an operator meets it: a peelora-server on loopback with a SQLite file,
seeded through its own functions and intake (last week's players, by the server run a week back in
time under libfaketime; this week's players, free-play games and a daily challenge; guess events that
make one picture too hard and one too easy; crash reports with markup in them), and a
headless Chromium that signs in at /console/ (after a wrong secret is refused), opens every page and
checks that it shows the seeded data, changes a configuration value and finds it in
`peelora-server config list`, adds a picture and finds it in the catalogue ("getAllPictures"),
and finds no device id, no markup from clients, no refused script or style and no script error.
A screenshot of every page, at a laptop's width and a phone's, goes to the folder given.

    console_test.py SERVER_PROGRAM CATALOGUE SCREENSHOT_FOLDER
"""
import glob
import json
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.request
import uuid

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from devtools import Browser  # noqa: E402

PLAYERS = [  # name, free-play points of each game, daily challenge points (None: not played)
    ("Scratchqueen", [90, 80, 100], 900),
    ("Pixelfox", [70, 60], 450),
    ("Tilewizard", [50], None),
    ("<em>Shouty</em>", [40], None),
    ("Cardshark", [20, 10], None),
    ("Slowstarter", [], None),
]
# Played a week ago, by a server whose clock libfaketime (Debian's) turns back seven days:
# last week's winner and a finished week's standings.
LAST_WEEK = [
    ("Lastweekstar", [100, 90], 700),
    ("Runnerupper", [60], None),
]
MARKUP_CRASH = "<script>window.injected = 1</script><img src=x>"
PAGES = ["overview", "weeks", "players", "pictures", "config", "analytics", "crashes"]


class Backend:
    """The server's own HTTP interface, used to seed it and to check what the console wrote."""

    def __init__(self, url, secret):
        self.url, self.secret = url, secret

    def post(self, path, body):
        request = urllib.request.Request(self.url + path, json.dumps(body).encode(), {"Content-Type": "application/json"})
        with urllib.request.urlopen(request, timeout=30) as reply:
            return json.load(reply)

    def call(self, function, **data):
        return self.post("/us-east4/" + function, {"data": data})["result"]

    def seed_players(self, players):
        devices = {}
        for name, games, challenge in players:
            device = "device-" + uuid.uuid4().hex
            devices[name] = device
            if self.call("createUser", username=name, deviceId=device)["status"] != "CREATED":
                raise AssertionError("could not create " + name)
            for points in games:
                self.call("addPointsToUser", userId=device, pointsToAdd=points, pointsSource="FREE-PLAY")
            if challenge is not None:
                version = self.call("dailyChallengePictures", userId=device)["challengeVersion"]
                self.call("markChallengeDone", userId=device, challengeVersion=version)
                self.call("addPointsToUser", userId=device, pointsToAdd=challenge, pointsSource="DAILY-CHALLENGE")
        return devices

    def seed(self, devices_before):
        devices = self.seed_players(PLAYERS)
        catalogue = self.call("getAllPictures", secret=self.secret)
        hard, easy, fair = catalogue[0], catalogue[1], catalogue[2]
        guesses = ([(hard, index < 2, 0.2) for index in range(10)] + [(easy, True, 0.9) for _ in range(10)] +
                   [(fair, index % 3 != 0, 0.5) for index in range(6)])
        device_list = list(devices.values())
        events = [{"name": "guess", "userId": random.choice(device_list), "time": int(time.time() * 1000),
                   "parameters": {"picture_url": picture["url"], "picture_category": picture["category"],
                                  "picture_reveal": reveal, "correct_answer_chosen": "True" if correct else "False",
                                  "game_type": "FREE_PLAY"},
                   "userProperties": {"allow_ad_features": "true"}} for picture, correct, reveal in guesses]
        events += [{"name": name, "userId": device, "time": int(time.time() * 1000), "parameters": {}}
                   for device in device_list for name in ("free_play_started", "game_finished")]
        self.post("/analytics", {"events": events})
        reports = [{"userId": device_list[0], "kind": "exception", "message": "std::out_of_range: vector",
                    "time": int(time.time() * 1000), "appVersion": "1.0.0"} for _ in range(3)]
        reports.append({"userId": device_list[1], "kind": "log", "message": MARKUP_CRASH, "time": int(time.time() * 1000)})
        self.post("/crash", {"reports": reports})
        week = self.call("getDbMetadata")["currentWeeklyChallange"]
        return {"devices": {**devices_before, **devices}, "catalogue": catalogue, "hard": hard, "easy": easy, "week": week}


def answer(picture):
    return next(picture[key]["name"] for key in ("option1", "option2", "option3", "option4") if picture[key]["correct"])


class Console:
    """The console's pages in the browser."""

    def __init__(self, browser, url):
        self.browser, self.url = browser, url

    def value(self, expression):
        return self.browser.evaluate(expression)

    def wait(self, what, expression, timeout=30):
        end = time.time() + timeout
        while time.time() < end:
            if self.value("!!(%s)" % expression):
                return
            self.browser.pump(0.1)
        raise AssertionError("timed out waiting for %s; the page says:\n%s\nconsole:\n%s" % (
            what, self.value("document.body.innerText")[:2000], "\n".join(self.browser.console[-20:])))

    def text(self, selector="#main"):
        return self.value("(document.querySelector(%s) || {}).innerText || ''" % json.dumps(selector))

    def click(self, selector):
        if not self.value("(() => { const e = document.querySelector(%s); if (!e) return false; e.click(); return true; })()"
                          % json.dumps(selector)):
            raise AssertionError("nothing to click at " + selector)

    def fill(self, selector, text):
        """Types into a field as a person would: focus, then the characters."""
        self.value("(() => { const e = document.querySelector(%s); e.focus(); e.select && e.select(); })()" % json.dumps(selector))
        self.browser.type_text(text)

    def choose(self, selector, value, event):
        """Sets a control's value as a choice from a list or a cleared field would, with its event."""
        self.value("(() => { const e = document.querySelector(%s); e.value = %s; e.dispatchEvent(new Event(%s)); })()"
                   % (json.dumps(selector), json.dumps(value), json.dumps(event)))

    def sign_in(self, secret):
        self.wait("the sign-in form", "!document.getElementById('signin').hidden")
        self.fill("#secret", secret)
        self.click("#signin-button")

    def open(self, page, parameters=""):
        self.value("location.hash = %s" % json.dumps(page + parameters))
        self.wait("the %s page" % page,
                  "document.querySelector('#main .view[data-page=%s]')?.dataset.state === 'ready'" % page)
        self.browser.pump(0.3)
        state = self.value("document.querySelector('#main .view').dataset.state")
        if state != "ready":
            raise AssertionError("the %s page did not load: %s" % (page, self.text()))

    def charts_drawn(self):
        return self.value("[...document.querySelectorAll('#main canvas')].filter(c => c.width > 0 && c.height > 0).length")


def start_server(program, catalogue, folder, secret_file=None, days_ago=0):
    arguments = [program, "--listen", "127.0.0.1:0", "--db", "sqlite:" + os.path.join(folder, "db.sqlite"), "--catalogue", catalogue]
    if secret_file:
        arguments += ["--admin-secret-file", secret_file]
    environment = dict(os.environ)
    if days_ago:
        # libfaketime in the server's own process (the faketime command would stand between it and
        # the signal that stops it); steady clocks stay true.
        library = glob.glob("/usr/lib/*/faketime/libfaketime.so.1")
        if not library:
            raise RuntimeError("libfaketime is missing (bash tools/setup.sh test installs it)")
        environment.update(LD_PRELOAD=library[0], FAKETIME="-%dd" % days_ago, FAKETIME_DONT_FAKE_MONOTONIC="1")
        # The sanitizers' runtime is then not the first library loaded, which they otherwise refuse.
        environment["ASAN_OPTIONS"] = environment.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0"
    with open(os.path.join(folder, "server.log"), "a") as log:
        server = subprocess.Popen(arguments, stdout=subprocess.PIPE, stderr=log, text=True, env=environment)
    line = server.stdout.readline().strip()
    if not line.startswith("listening on "):
        server.kill()
        raise RuntimeError("peelora-server did not start: " + line)
    return server, line[len("listening on "):]


def stop_server(server, folder):
    """Stops the server; a sanitizer's report ends it with a failure status, which fails the test."""
    server.terminate()
    server.wait(timeout=30)
    if server.returncode != 0:
        sys.stderr.write(open(os.path.join(folder, "server.log")).read()[-8000:])
        raise AssertionError("peelora-server ended with status %d" % server.returncode)


def expect(condition, what):
    if not condition:
        raise AssertionError(what)


def check_headers(url):
    for path, kind in (("/console/", "text/html"), ("/console/js/main.js", "text/javascript"),
                       ("/console/console.css", "text/css"), ("/console/chart.js/chart.esm.js", "text/javascript")):
        with urllib.request.urlopen(url + path, timeout=10) as reply:
            headers = reply.headers
            expect(headers["Content-Type"].startswith(kind), "%s is served as %s" % (path, headers["Content-Type"]))
            policy = headers["Content-Security-Policy"] or ""
            expect("default-src 'self'" in policy and "frame-ancestors 'none'" in policy and "unsafe-inline" not in policy,
                   "%s has the policy %r" % (path, policy))
            expect(headers["X-Content-Type-Options"] == "nosniff", path + " lacks nosniff")


def check_closed_without_secret(program, catalogue, browser, shots):
    """A server with no administration secret keeps the console closed and says so."""
    folder = tempfile.mkdtemp(prefix="peelora-console-closed-")
    server, url = start_server(program, catalogue, folder)
    try:
        console = Console(browser, url)
        browser.navigate(url + "/console/")
        console.wait("the closed console", "document.getElementById('signin-message').textContent.includes('closed') && "
                     "document.getElementById('secret').disabled")
        browser.screenshot(os.path.join(shots, "signin-closed.png"))
    finally:
        stop_server(server, folder)
    shutil.rmtree(folder)


def check_wrong_secret_refused(backend):
    try:
        backend.post("/console/api/session", {"secret": "not-" + backend.secret})
    except urllib.error.HTTPError as error:
        expect(error.code == 401, "a wrong secret got %d" % error.code)
        return
    raise AssertionError("a wrong secret was let in")


def config_list(program, folder):
    return subprocess.run([program, "--db", "sqlite:" + os.path.join(folder, "db.sqlite"), "config", "list"],
                          capture_output=True, text=True, check=True).stdout


def check_pages(console, seeded, shots, program, folder, backend):
    console.open("overview")
    expect(console.value("[...document.querySelectorAll('.figure')].find(f => f.innerText.includes('Players'))"
                         "?.querySelector('.figure-value').textContent") == str(len(PLAYERS) + len(LAST_WEEK)),
           "the overview's player count")
    console.wait("the overview's three charts", "document.querySelectorAll('#main canvas').length === 3")
    console.browser.pump(0.5)
    expect(console.charts_drawn() == 3, "the overview's charts are not drawn")
    yield "overview"

    console.open("weeks")
    text = console.text()
    expect("Scratchqueen" in text and "Lastweekstar" in text, "the week's standings or last week's winner:\n" + text)
    first = console.value("document.querySelector('#main tbody tr').innerText")
    expect(first.startswith("1") and "Scratchqueen" in first and "1,170" in first, "the leader: " + first)
    expect(console.value("document.querySelector('#main tbody em') === null") and "<em>Shouty</em>" in text,
           "a player's name is shown as text, not markup")
    yield "weeks"
    console.fill("#main input[type=search]", "pix")
    console.wait("the search", "document.querySelectorAll('#main tbody tr').length === 1 && "
                 "document.querySelector('#main tbody').innerText.includes('Pixelfox')")
    console.choose("#main input[type=search]", "", "input")
    console.choose("#main select", "%d" % (seeded["week"] - 1), "change")
    console.wait("last week's standings", "document.querySelector('#main .card-note')?.textContent.includes('finished') && "
                 "document.querySelector('#main tbody tr')?.innerText.includes('Lastweekstar')")
    finished = console.value("document.querySelector('#main tbody').innerText")
    expect("Runnerupper" in finished and "Scratchqueen" not in finished, "last week's standings:\n" + finished)
    console.browser.screenshot(os.path.join(shots, "weeks-last-week.png"))

    console.open("players")
    expect("Scratchqueen" in console.text(), "the week's leaders on the players page")
    console.click("#main tbody a")
    console.wait("the leader's page", "document.querySelector('#main .player-name')?.textContent.startsWith('Scratchqueen') && "
                 "document.querySelector('#main .view').dataset.state === 'ready'")
    text = console.text()
    expect("Scratchqueen" in text and "1,170" in text, "the player's weeks:\n" + text)
    console.wait("the player's charts", "document.querySelectorAll('#main canvas').length === 2")
    yield "players"
    console.open("players", "?name=pixel")
    text = console.text()
    expect("No player is called" in text and "Pixelfox" in text, "a name's beginning lists the players:\n" + text)

    console.open("pictures")
    text = console.text()
    expect(str(len(seeded["catalogue"])) in text, "the picture count")
    hard = console.value("[...document.querySelectorAll('#main tr.row-hard')].map(row => row.innerText)")
    expect(len(hard) == 1 and answer(seeded["hard"]) in hard[0], "the too hard picture is marked: %s" % hard)
    expect(answer(seeded["easy"]) in console.value("document.querySelector('#main tr.row-easy')?.innerText || ''"),
           "the too easy picture is marked")
    yield "pictures"
    added_url = "https://pictures.example/owl-%s.png" % uuid.uuid4().hex[:8]
    console.fill(".add-picture input[name=url]", added_url)
    for index, option in enumerate(["Owl", "Eagle", "Sparrow", "Crow"], 1):
        console.fill(".add-picture input[name=option%d]" % index, option)
    console.click(".add-picture button[type=submit]")
    console.wait("the added picture", "document.querySelector('.add-picture .message')?.textContent.startsWith('Added picture')")
    expect(any(p["url"] == added_url for p in backend.call("getAllPictures", secret=backend.secret)),
           "the added picture is not in the catalogue")
    console.fill(".add-picture input[name=url]", added_url)
    for index, option in enumerate(["Owl", "Eagle", "Sparrow", "Crow"], 1):
        console.fill(".add-picture input[name=option%d]" % index, option)
    console.click(".add-picture button[type=submit]")
    console.wait("the second add refused", "document.querySelector('.add-picture .message-error')")
    console.browser.screenshot(os.path.join(shots, "pictures-add.png"))

    console.open("config")
    # A link the browser takes for one but the server's check refuses.
    link = "#main form.editor[data-key=share_link]"
    console.fill(link + " input", "ftp://peelora.example/")
    console.click(link + " button[type=submit]")
    console.wait("the refused link", "document.querySelector('%s .message-error')" % link)
    row = "#main form.editor[data-key=freePlay_points_goodAnswer]"
    console.fill(row + " input", "15")
    console.click(row + " button[type=submit]")
    console.wait("the saved value", "document.querySelector('#main .message-success')?.textContent.includes('freePlay_points_goodAnswer')")
    listed = config_list(program, folder)
    expect("freePlay_points_goodAnswer = 15" in listed, "config list does not show the change:\n" + listed)
    expect("freePlay_points_goodAnswer" in console.text("#main .card:nth-of-type(2)"), "the change is not in the history")
    yield "config"

    console.open("analytics")
    text = console.text()
    expect("guess" in text and "picture_reveal" in text and "game_finished" in text, "the events:\n" + text)
    console.wait("the events chart", "document.querySelectorAll('#main canvas').length === 1")
    yield "analytics"

    console.open("crashes")
    console.wait("the latest report", "document.querySelector('#main pre.json')")
    text = console.text()
    expect("std::out_of_range: vector" in text and MARKUP_CRASH in text, "the crash groups:\n" + text)
    expect(console.value("document.querySelector('#main script, #main img') === null && window.injected === undefined"),
           "a crash report's text became markup")
    yield "crashes"

    for page in PAGES:
        console.open(page)
        for device in seeded["devices"].values():
            expect(device not in console.value("document.body.innerHTML"), "the %s page shows a device id" % page)


def main():
    program, catalogue, shots = sys.argv[1:4]
    os.makedirs(shots, exist_ok=True)
    if os.path.exists(os.path.join(shots, "failure.png")):
        os.remove(os.path.join(shots, "failure.png"))
    folder = tempfile.mkdtemp(prefix="peelora-console-test-")
    secret = "%s-%s" % (uuid.uuid4(), uuid.uuid4())
    secret_file = os.path.join(folder, "admin-secret")
    with open(secret_file, "w") as out:
        out.write(secret + "\n")
    os.chmod(secret_file, 0o600)
    server, url = start_server(program, catalogue, folder, secret_file, days_ago=7)
    try:
        last_week = Backend(url, secret).seed_players(LAST_WEEK)
    finally:
        stop_server(server, folder)
    server, url = start_server(program, catalogue, folder, secret_file)
    browser = None
    try:
        backend = Backend(url, secret)
        seeded = backend.seed(last_week)
        check_headers(url)
        check_wrong_secret_refused(backend)
        browser = Browser(width=1280, height=860, scale=1, mobile=False)
        check_closed_without_secret(program, catalogue, browser, shots)
        console = Console(browser, url)
        browser.navigate(url + "/console/")
        console.sign_in("not-the-secret")
        console.wait("the refusal", "document.getElementById('signin-message').textContent === 'Wrong secret'")
        browser.screenshot(os.path.join(shots, "signin-refused.png"))
        console.sign_in(secret)
        console.wait("the console", "!document.getElementById('app').hidden")
        for page in check_pages(console, seeded, shots, program, folder, backend):
            browser.screenshot(os.path.join(shots, "%s.png" % page), whole_page=True)
        print("every console page shows the seeded data; the configuration change and the added picture reached the backend")

        browser.resize(412, 860, 2, mobile=True)
        for page in PAGES:
            console.open(page)
            browser.pump(0.5)
            browser.screenshot(os.path.join(shots, "phone-%s.png" % page))
        # The refusals the test asked for (the wrong secret, the repeated picture, the ftp link, the
        # name no player has) are the browser's "Failed to load resource" lines for those answers.
        provoked = re.compile(r"status of (40[01] .*/console/api/|404 .*/console/api/player\?name=pixel$)")
        problems = [line for line in browser.console
                    if (line.startswith("exception:") or "Content Security Policy" in line or "browser error" in line)
                    and not provoked.search(line)]
        expect(not problems, "the browser reported:\n" + "\n".join(problems))
        console.click("#signout")
        console.wait("the sign-in form after signing out", "!document.getElementById('signin').hidden")
        print("signed out; screenshots in " + shots)
    except Exception:
        if browser:
            browser.screenshot(os.path.join(shots, "failure.png"))
        sys.stderr.write(open(os.path.join(folder, "server.log")).read()[-4000:])
        raise
    finally:
        if browser:
            browser.close()
        stop_server(server, folder)
    # A failed run leaves its folder, with the server's log and database, to be looked at.
    shutil.rmtree(folder)


if __name__ == "__main__":
    main()
