#!/usr/bin/env python3
"""The road a player takes, in the window, timed frame by frame: home -> level select -> loading ->
level 1, driven to its win -> result -> retry -> level 1 again, driven to its win -> result -> next
-> the advert -> loading -> level 2, through the real
buttons (xdotool clicks and keys on the window, the mouse being finger 0), with the connectivity
page, the promotion feed and its picture served by a local server that is fast, slow or hostile.
The game runs with --stats --uncapped; its per-scene lines give the longest frame of every scene
and every frame over 50 ms, which this prints per run, then a table of each scene's longest
frame side by side. A retry's own frame is counted apart, as "level_1 > level_1 again".

  bench/road.py [--build DIR] [--baseline DIR] [--threads 2,all] [--server fast,slow,hostile]
                [--runs N] [--size WxH]

--baseline names the build folder of an earlier version, run on the same road in the same run
(its frames over 50 ms are then printed beside ours, if it logs them).
"""
import argparse
import http.server
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from compare import Display  # noqa: E402  (one Xvfb for the whole run)

SCENE = re.compile(r"^scene: (\S+)$")
SCENE_LINE = re.compile(r"^stats: scene (.+): frames (\d+), longest ([\d.]+) ms \(frame (\d+)\)$")
LONG_LINE = re.compile(r"^stats: long frame (\d+): ([\d.]+) ms in (.+)$")
MAIN_LINE = re.compile(r"^stats: first frame presented.*longest ([\d.]+) ms")


def png(width, height, rgba=b"\x20\x60\xa0\xff"):
    """A plain PNG of one colour: a 2048 x 2048 one is 16 MiB of pixels in about 16 KiB."""
    row = b"\x00" + rgba * width
    raw = zlib.compress(row * height, 9)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", raw) + chunk(b"IEND", b""))


class Server:
    """The connectivity page, the promotion feed and its picture.

    fast: every answer at once. slow: each answer held back 1.5 s and the picture sent in small
    pieces over 2 s. hostile: the picture is a small file that decodes to 2048 x 2048 (at the pixel
    cap), trickled, and the feed carries extra fields and padding."""

    def __init__(self, mode):
        self.mode = mode
        picture = png(2048, 2048) if mode == "hostile" else png(512, 256)
        server = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def log_message(self, *args):
                pass

            def send(self, body, kind, pieces=1, spread=0.0):
                self.send_response(200)
                self.send_header("Content-Type", kind)
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                step = max(1, len(body) // pieces)
                for i in range(0, len(body), step):
                    self.wfile.write(body[i:i + step])
                    self.wfile.flush()
                    if spread:
                        time.sleep(spread / pieces)

            def do_GET(self):
                try:
                    if server.mode == "slow":
                        time.sleep(1.5)
                    path = self.path.split("?")[0]
                    if path == "/page":
                        self.send(b"<html>ok</html>", "text/html")
                    elif path == "/feed.txt":
                        line = "market://details?id=com.zembravo.sample,%s/promo.png,com.zembravo.sample,hayir" % server.url
                        if server.mode == "hostile":
                            line += "," + "x" * 2000
                        self.send(line.encode(), "text/plain")
                    elif path == "/promo.png":
                        trickle = server.mode in ("slow", "hostile")
                        self.send(picture, "image/png", pieces=20 if trickle else 1, spread=2.0 if trickle else 0)
                    else:
                        self.send_error(404)
                except (BrokenPipeError, ConnectionResetError):
                    pass

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.httpd.daemon_threads = True
        self.url = "http://127.0.0.1:%d" % self.httpd.server_address[1]
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


class Game:
    """One run of the game in the window, its log read as it comes."""

    def __init__(self, binary, env, work, settings, size):
        data = tempfile.mkdtemp(dir=work)
        w, h = size
        self.w, self.h = w, h
        self.proc = subprocess.Popen([binary, "--uncapped", "--stats", "--size", "%dx%d" % size, "--data-dir", data,
                                      "--settings", settings], env=env, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.PIPE, text=True)
        self.lines = []
        self.seen = []  # every scene loaded, in order
        self.scene = None
        threading.Thread(target=self._read, daemon=True).start()
        self.env = env
        self.window = None

    def _read(self):
        for line in self.proc.stderr:
            line = line.rstrip("\n")
            self.lines.append(line)
            m = SCENE.match(line)
            if m:
                self.scene = m.group(1)
                self.seen.append(self.scene)

    def loaded(self, name, since):
        return name in self.seen[since:]

    def wait_scene(self, name, timeout, since=0):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if self.loaded(name, since):
                return True
            if self.proc.poll() is not None:
                return False
            time.sleep(0.02)
        return False

    def xdo(self, *args):
        subprocess.run(["xdotool"] + list(args), env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       timeout=10)

    def find_window(self, timeout=20):
        end = time.monotonic() + timeout
        while time.monotonic() < end and self.proc.poll() is None:
            r = subprocess.run(["xdotool", "search", "--pid", str(self.proc.pid)], env=self.env, capture_output=True,
                               text=True)
            ids = r.stdout.split()
            if ids:
                self.window = ids[-1]
                return True
            time.sleep(0.05)
        return False

    def tap(self, x, y):
        """A finger's touch at (x, y) in the game's pixels, origin bottom-left."""
        self.xdo("mousemove", "--window", self.window, str(int(x)), str(int(self.h - y)))
        self.xdo("mousedown", "1")
        time.sleep(0.05)
        self.xdo("mouseup", "1")

    def key(self, action, name):
        # Sent to the focused window: SDL takes no synthetic key events.
        self.xdo("windowfocus", "--sync", self.window)
        self.xdo(action, name)

    def tap_until_scene(self, spots, scene, timeout, pause=0.4):
        """Taps the spots in turn until `scene` has loaded."""
        since = len(self.seen)
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            for x, y in spots:
                if self.loaded(scene, since) or self.proc.poll() is not None:
                    return self.loaded(scene, since)
                self.tap(x, y)
                time.sleep(pause)
        return self.loaded(scene, since)

    def quit(self):
        if self.proc.poll() is None:
            self.proc.terminate()  # SDL turns it into a quit: the game ends and logs its figures
        try:
            self.proc.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        time.sleep(0.1)


# Where the road's buttons are at 1280 x 720 (game pixels, origin bottom-left): the home pop-up's
# close button, the home screen's play button, the promotion's close button and the level select's
# first level, the result's retry and next buttons, the advert's close button.
SPOTS_1280x720 = {
    "popup_close": (695, 217),
    "play": (182, 557),
    "promo_close": (1211, 642),
    "level_1": (176, 630),
    "retry": (653, 248),
    "next": (880, 248),
    "advert_close": (1212, 652),
}


def road(game, log):
    """Plays the road; returns the scenes it reached, in order."""
    s = SPOTS_1280x720
    if not game.find_window():
        log("road: no window")
        return game.seen

    def step(spots, scene, timeout, pause=0.4):
        ok = game.tap_until_scene(spots, scene, timeout, pause)
        if not ok:
            log("road: %s not reached (now %s)" % (scene, game.scene))
        return ok

    if not game.wait_scene("anasayfa", 20):
        return game.seen
    if not step([s["popup_close"], s["play"]], "main_menu", 30):
        return game.seen
    if not step([s["promo_close"], s["level_1"]], "level_1", 30):
        return game.seen
    # Full throttle: level 1 is a straight run into the parking zone; won, it is played again.
    time.sleep(0.5)
    game.key("keydown", "Up")
    if not step([s["retry"]], "level_1", 60, pause=0.5):
        game.key("keyup", "Up")
        return game.seen
    ok = step([s["next"]], "loading", 60, pause=0.5)
    game.key("keyup", "Up")
    if ok:
        step([s["advert_close"]], "level_2", 30)
        time.sleep(2)
    return game.seen


def stats_of(lines):
    scenes, longs, longest = [], [], None
    for line in lines:
        m = SCENE_LINE.match(line)
        if m:
            scenes.append((m.group(1), float(m.group(3)), int(m.group(4))))
        m = LONG_LINE.match(line)
        if m:
            longs.append((int(m.group(1)), float(m.group(2)), m.group(3)))
        m = MAIN_LINE.match(line)
        if m:
            longest = float(m.group(1))
    return scenes, longs, longest


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--build", default=os.path.join(ROOT, "build"))
    ap.add_argument("--baseline")
    ap.add_argument("--threads", default="2,all")
    ap.add_argument("--server", default="fast,slow,hostile")
    ap.add_argument("--runs", type=int, default=1)
    ap.add_argument("--size", default="1280x720")
    ap.add_argument("--verbose", action="store_true")
    a = ap.parse_args()
    size = tuple(int(v) for v in a.size.split("x"))
    if size != (1280, 720):
        sys.exit("road: the buttons' places are known at 1280x720 only")
    if not shutil.which("xdotool"):
        sys.exit("road: needs xdotool")
    builds = [("ours", os.path.join(a.build, "app", "zembravo"))]
    if a.baseline:
        builds.append(("baseline", os.path.join(a.baseline, "app", "zembravo")))
    work = tempfile.mkdtemp(prefix="zb-road-")
    # The home screen's links go nowhere: an opener that does nothing.
    bindir = os.path.join(work, "bin")
    os.makedirs(bindir)
    with open(os.path.join(bindir, "xdg-open"), "w") as f:
        f.write("#!/bin/sh\nexit 0\n")
    os.chmod(os.path.join(bindir, "xdg-open"), 0o755)
    log = print
    table = []  # (run, {scene: longest ms}, frames over 50 ms)
    with Display() as display:
        for mode in a.server.split(","):
            server = Server(mode)
            settings = os.path.join(work, "settings-%s.toml" % mode)
            with open(settings, "w") as f:
                f.write('[net]\nconnectivity_page = "%s/page"\n[promo]\nfeed_url = "%s/feed.txt"\n' %
                        (server.url, server.url))
            for threads in a.threads.split(","):
                env = dict(os.environ, DISPLAY=display.name, PATH=bindir + os.pathsep + os.environ.get("PATH", ""))
                env.pop("WAYLAND_DISPLAY", None)
                if threads == "all":
                    env.pop("LP_NUM_THREADS", None)
                else:
                    env["LP_NUM_THREADS"] = threads
                for run in range(a.runs):
                    for label, binary in builds:
                        game = Game(binary, env, work, settings, size)
                        reached = road(game, log)
                        game.quit()
                        scenes, longs, longest = stats_of(game.lines)
                        print("== %s, server %s, %s threads, run %d: road %s" %
                              (label, mode, threads, run + 1, " -> ".join(reached)))
                        if a.verbose:
                            for line in game.lines:
                                print("   | " + line)
                        # A scene's frames count from the one after the frame that switched to it.
                        began = {}
                        for name, ms, frame in scenes:
                            if " > " in name:
                                began.setdefault(name.split(" > ")[1], frame)
                        for name, ms, frame in scenes:
                            nth = " (its frame %d)" % (frame - began[name]) if name in began else ""
                            print("   longest %8.1f ms  %s  frame %d%s" % (ms, name, frame, nth))
                        for frame, ms, name in longs:
                            print("   OVER 50 %8.1f ms  frame %d  %s" % (ms, frame, name))
                        print("   frames over 50 ms: %d; longest %s ms" %
                              (len(longs), "%.1f" % longest if longest is not None else "-"))
                        table.append(("%s/%s/%s" % (label, mode, threads), {n: ms for n, ms, _ in scenes}, len(longs)))
            server.close()
    shutil.rmtree(work, ignore_errors=True)
    print_table(table)


def print_table(table):
    """Each scene's longest frame (ms) per run, side by side, and each run's count over 50 ms."""
    if not table:
        return
    scenes = []
    for _, longest, _ in table:
        scenes += [n for n in longest if n not in scenes]
    width = max(len(run) for run, _, _ in table) + 2
    print("\nlongest frame per scene (ms)")
    print("%-22s" % "scene" + "".join(run.rjust(width) for run, _, _ in table))
    for name in scenes:
        cells = ("%.1f" % longest[name] if name in longest else "-" for _, longest, _ in table)
        print("%-22s" % name + "".join(c.rjust(width) for c in cells))
    print("%-22s" % "frames over 50 ms" + "".join(str(n).rjust(width) for _, _, n in table))


if __name__ == "__main__":
    main()
