#!/usr/bin/env python3
"""The game side by side with the floor (bench/floor.cpp: SDL2 and a GLES 3.0 context that only
clears) and, when it is installed, SuperTuxKart started from its command line into a race, all
in one run under one virtual display, with the figures and their ratios printed as a table.

  bench/compare.py [--build DIR] [--baseline DIR] [--runs N] [--seconds S] [--threads 2,all] [--wide]
                   [--no-peer]

--baseline names the build folder of an earlier version of the game, measured in the same run
(before and after a change); a version without --uncapped is timed by the HUD alone.

Figures: start-up to the first presented frame (median of --runs); peak memory on the first
screen and in the largest level (each on a player's usual start, the data folder as an earlier start
left it, and on the very first one), beside the floor drawing one textured quad, and what the still
home screen's resident memory is made of; the
CPU a still home screen takes (share of one core, paced as players run it); the driving frame
time at 1280x720, from --stats (work per frame) and from Mesa's GALLIUM_HUD frame-time dump (the
same measure the peer gets); with --wide, frames per second at 2400x1080 in every level. Each
figure is taken with LP_NUM_THREADS=2 (a weak phone GPU) and with all software-GL threads. The
machine is shared and noisy: compare the ratios of one run.
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PEER = shutil.which("supertuxkart") or ("/usr/games/supertuxkart" if os.path.exists("/usr/games/supertuxkart") else None)
PEER_ARGS = ["-R", "--track=abyss", "--numkarts=1", "--laps=3", "-s", "1280x720", "--disable-glow", "--disable-bloom",
             "--disable-light-shaft", "--disable-dof", "--disable-particles", "--disable-animated-characters",
             "--disable-motion-blur", "--disable-mlaa", "--disable-ssao", "--disable-ibl", "--disable-hd-textures",
             "--disable-dynamic-lights", "--anisotropic=0", "--shadows=0"]
# The line of versions before frame work times were kept: start-up and peak memory only.
OLD_STATS = re.compile(r"stats: first frame presented ([\d.]+) ms.*?peak memory ([\d.]+) MB")
STATS = re.compile(r"stats: first frame presented ([\d.]+) ms.*?frames drawn (\d+), skipped (\d+); frame work median "
                   r"([\d.]+) ms, 99th percentile ([\d.]+) ms, longest ([\d.]+) ms; peak memory ([\d.]+) MiB")


class Display:
    """One Xvfb for the whole run, so every program meets the same server."""

    def __enter__(self):
        r, w = os.pipe()
        self.proc = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "2560x1440x24", "-nolisten", "tcp"],
                                     pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(w)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(r, 16)
            if not chunk:
                raise SystemExit("compare: Xvfb did not start")
            number += chunk
        os.close(r)
        self.name = ":" + number.decode().strip()
        return self

    def __exit__(self, *exc):
        self.proc.terminate()
        self.proc.wait()


def run(cmd, env, timeout=600):
    """Runs a program; returns its standard error and its wall seconds."""
    start = time.monotonic()
    p = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    try:
        _, err = p.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        p.kill()
        _, err = p.communicate()
    return err, time.monotonic() - start


def cpu_of(cmd, env, timeout=600):
    """CPU seconds (user + system) of one run and its wall time, through the kernel's accounting."""
    start = time.monotonic()
    p = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    err = p.stderr.read()
    _, status, ru = os.wait4(p.pid, 0)
    wall = time.monotonic() - start
    return err, wall, ru.ru_utime + ru.ru_stime, ru.ru_maxrss / 1024.0


# Where resident memory lies, by mapping: the software GL's code (LLVM and the Mesa driver, which
# every drawing program pays and the floor, which draws nothing, only in part), the download
# library with its TLS and the rest it brings, the game's and other libraries, the heap, anonymous
# mappings (large allocations: GL textures and images, JIT code, thread stacks) and the window's
# shared image.
MEMORY_PARTS = ["software GL code", "web and TLS libraries", "other libraries", "program", "heap", "anonymous",
                "shared"]
# The download library and what it alone brings in (TLS, the protocols it can speak, name and
# login services): every page of theirs is the connectivity check's and the feed's.
WEB_LIBRARIES = re.compile(r"/lib(curl|ssl|crypto|gnutls|nettle|hogweed|gmp|krb5|k5crypto|krb5support|gssapi_krb5|"
                           r"com_err|keyutils|ldap|lber|sasl2|rtmp|ssh2|psl|idn2|unistring|nghttp2|"
                           r"p11-kit|tasn1)[-.]")


def memory_part(name, program):
    if "libLLVM" in name or "/dri/" in name or "libgallium" in name:
        return "software GL code"
    if WEB_LIBRARIES.search(name):
        return "web and TLS libraries"
    if name == "[heap]":
        return "heap"
    if name in ("", "[anon]", "[stack]") or name.startswith("[anon:") or name.startswith("[stack:"):
        return "anonymous"
    if name.startswith("/SYSV") or name.startswith("/memfd:") or name.startswith("/dev/shm"):
        return "shared"
    if os.path.realpath(name) == os.path.realpath(program):
        return "program"
    if name.startswith("/"):
        return "other libraries"
    return "anonymous"


def composition(cmd, env, at_seconds):
    """Resident MiB per part of memory, read from /proc/PID/smaps `at_seconds` after the start."""
    p = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(at_seconds)
    parts = dict.fromkeys(MEMORY_PARTS, 0.0)
    try:
        name = ""
        with open("/proc/%d/smaps" % p.pid) as f:
            for line in f:
                head = line.split()
                if not head:
                    continue
                if "-" in head[0] and not head[0].endswith(":"):
                    name = head[5] if len(head) > 5 else ""
                elif head[0] == "Rss:":
                    parts[memory_part(name, cmd[0])] += int(head[1]) / 1024.0
    except OSError:
        parts = None  # ended before it was read
    try:
        p.wait(timeout=600)
    except subprocess.TimeoutExpired:
        p.kill()
        p.wait()
    return parts


def stats_of(err, what):
    m = STATS.search(err)
    if not m:
        old = OLD_STATS.search(err)
        if old:
            return {"startup": float(old.group(1)), "peak": float(old.group(2)), "median": None, "p99": None,
                    "longest": None, "drawn": None, "skipped": None}
    if not m:
        sys.exit("compare: no stats line from %s:\n%s" % (what, err[-2000:]))
    keys = ["startup", "drawn", "skipped", "median", "p99", "longest", "peak"]
    return {k: float(v) for k, v in zip(keys, m.groups())}


def hud_median(folder):
    """Median frame time in ms from a GALLIUM_HUD dump, the first second (loading) left out."""
    path = os.path.join(folder, "frametime_(ms)")
    if not os.path.exists(path):
        return None
    values = [float(line.split()[-1]) for line in open(path) if line.strip()]
    total, kept = 0.0, []
    for v in values:
        total += v
        if total > 1000:
            kept.append(v)
    return statistics.median(kept) if kept else None


def hud_env(env, folder):
    e = dict(env)
    e.update({"GALLIUM_HUD": "frametime", "GALLIUM_HUD_PERIOD": "0", "GALLIUM_HUD_DUMP_DIR": folder, "vblank_mode": "0"})
    return e


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default=os.path.join(ROOT, "build"))
    ap.add_argument("--baseline", help="build folder of an earlier version, measured beside this one")
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--seconds", type=float, default=6, help="length of the still-screen and driving runs")
    ap.add_argument("--threads", default="2,all")
    ap.add_argument("--level", default="level_15", help="the level driven for the frame time")
    ap.add_argument("--wide", action="store_true", help="also 2400x1080 at 2 threads in every level")
    ap.add_argument("--no-peer", action="store_true")
    a = ap.parse_args()

    game = os.path.join(a.build, "app", "zembravo")
    base = os.path.join(a.baseline, "app", "zembravo") if a.baseline else None
    if base and not os.access(base, os.X_OK):
        sys.exit("compare: %s is missing" % base)
    floor = os.path.join(a.build, "bench", "zembravo_floor")
    for p in (game, floor):
        if not os.access(p, os.X_OK):
            sys.exit("compare: %s is missing; build first" % p)
    levels = sorted((f[:-5] for f in os.listdir(os.path.join(ROOT, "assets", "scenes")) if re.match(r"level_\d+\.toml$", f)),
                    key=lambda s: int(s.split("_")[1]))
    peer = None if a.no_peer else PEER
    work = tempfile.mkdtemp(prefix="zb-compare-")
    frames = int(a.seconds * 60)
    drive = os.path.join(work, "drive.txt")
    with open(drive, "w") as f:
        # Gas held from the second second on, a turn now and then: the truck moves and the
        # camera, the blur and the shadows follow it.
        f.write("60 key down Up\n")
        for start in range(200, frames, 240):
            f.write("%d key down Left\n%d key up Left\n" % (start, start + 60))
    rows = []
    with Display() as display:
        for threads in a.threads.split(","):
            env = dict(os.environ, DISPLAY=display.name)
            env.pop("SDL_VIDEODRIVER", None)
            if threads == "all":
                env.pop("LP_NUM_THREADS", None)
            else:
                env["LP_NUM_THREADS"] = threads
            label = "LP_NUM_THREADS=%s" % threads

            def ours(*args, data=None, binary=None):
                d = data or tempfile.mkdtemp(dir=work)
                return [binary or game, "--data-dir", d, "--stats", "--size", "1280x720"] + list(args)

            # Start-up, one after the other so they meet the same load. Each on a data folder of its
            # own, as on the very first start after an install: its peak memory is kept too.
            f_start, o_start, b_start, o_first, b_first = [], [], [], [], []
            for _ in range(a.runs):
                f_start.append(stats_of(run([floor, "--frames", "30", "--stats"], env)[0], "floor")["startup"])
                first = stats_of(run(ours("--frames", "30"), env)[0], "game")
                o_start.append(first["startup"])
                o_first.append(first["peak"])
                if base:
                    first = stats_of(run(ours("--frames", "30", binary=base), env)[0], "baseline")
                    b_start.append(first["startup"])
                    b_first.append(first["peak"])
            fs, os_ = statistics.median(f_start), statistics.median(o_start)
            rows.append((label, "start-up to first frame (ms)", os_, fs, None, "<= %.0f" % (1.25 * fs + 20)))
            if base:
                rows.append((label, "  baseline: start-up (ms)", statistics.median(b_start), fs, None, ""))

            # A player's usual start: the data folder as an earlier start left it (the store, and
            # the renderer's programs kept from that start).
            played = tempfile.mkdtemp(dir=work)
            run(ours("--frames", "30", data=played), env)
            bplayed = None
            if base:
                bplayed = tempfile.mkdtemp(dir=work)
                run(ours("--frames", "30", data=bplayed, binary=base), env)

            # Still home screen: CPU share of one core while nothing moves, and its peak memory.
            err, wall, cpu, _ = cpu_of(ours("--frames", str(frames), data=played), env)
            home = stats_of(err, "game home")
            ferr, fwall, fcpu, _ = cpu_of([floor, "--frames", str(frames), "--stats"], env)
            floor_stats = stats_of(ferr, "floor")
            rows.append((label, "still home screen CPU (% of a core)", 100 * cpu / wall, 100 * fcpu / fwall, None,
                         "<= %.0f" % (300 * fcpu / fwall)))
            rows.append((label, "peak memory, first screen (MiB)", home["peak"], floor_stats["peak"], None,
                         "<= %.0f" % (floor_stats["peak"] + 25)))
            rows.append((label, "  the same on the very first start (MiB)", statistics.median(o_first),
                         floor_stats["peak"], None, ""))
            # What any screen of pictures starts from on this GL: the floor drawing one textured quad
            # (the software GL compiles its first draw).
            drawn = stats_of(run([floor, "--frames", str(frames), "--stats", "--draw"], env)[0], "floor --draw")
            rows.append((label, "  floor drawing one textured quad (MiB)", drawn["peak"], floor_stats["peak"], None, ""))
            if base:
                berr, bwall, bcpu, _ = cpu_of(ours("--frames", str(frames), data=bplayed, binary=base), env)
                rows.append((label, "  baseline: still home CPU (%)", 100 * bcpu / bwall, 100 * fcpu / fwall, None, ""))
                rows.append((label, "  baseline: peak memory, first screen", stats_of(berr, "baseline")["peak"],
                             floor_stats["peak"], None, ""))
                rows.append((label, "  baseline: the same on the very first start", statistics.median(b_first),
                             floor_stats["peak"], None, ""))

            # What the still home screen's memory is made of, against the floor's (and the baseline's);
            # then how far the peak stood above what stays: the start's passing buffers.
            wait = min(3.0, max(1.5, a.seconds / 2))
            made = composition(ours("--frames", str(frames), data=played), env, wait)
            fmade = composition([floor, "--frames", str(frames)], env, wait)
            bmade = composition(ours("--frames", str(frames), data=bplayed, binary=base), env, wait) if base else None
            if made and fmade:
                for part in MEMORY_PARTS:
                    rows.append((label, "  home resident: %s (MiB)" % part, made[part], fmade[part], None,
                                 "baseline %.1f" % bmade[part] if bmade else ""))
                rows.append((label, "  home peak above what stays (MiB)", home["peak"] - sum(made.values()),
                             floor_stats["peak"] - sum(fmade.values()), None, ""))

            # Largest level: the one whose peak memory is highest, on the usual start too: the levels
            # share their programs, so one level played first leaves them all kept. The very first
            # start's figure for that level stands beside it.
            run(ours("--scene", levels[0], "--frames", "60", data=played), env)
            peaks = {}
            for lv in levels:
                peaks[lv] = stats_of(run(ours("--scene", lv, "--frames", "60", data=played), env)[0], lv)["peak"]
            largest = max(peaks, key=peaks.get)
            rows.append((label, "peak memory, largest level %s (MiB)" % largest, peaks[largest], floor_stats["peak"], None,
                         "<= %.0f" % (floor_stats["peak"] + 40)))
            cold = stats_of(run(ours("--scene", largest, "--frames", "60"), env)[0], largest)["peak"]
            rows.append((label, "  the same on the very first start (MiB)", cold, floor_stats["peak"], None, ""))
            if base:
                run(ours("--scene", levels[0], "--frames", "60", data=bplayed, binary=base), env)
                bpeak = stats_of(run(ours("--scene", largest, "--frames", "60", data=bplayed, binary=base), env)[0],
                                 largest)["peak"]
                rows.append((label, "  baseline: peak memory, %s" % largest, bpeak, floor_stats["peak"], None, ""))

            # Driving: our own per-frame work figure, and the HUD's frame time for ours and the peer.
            # At the default quality, fixed: on auto the game would drop its effects when frames
            # run long, and the figure would no longer be the default look's.
            hud = tempfile.mkdtemp(dir=work)
            err = run(ours("--scene", a.level, "--frames", str(frames), "--uncapped", "--quality", "3", "--input", drive),
                      hud_env(env, hud))[0]
            d = stats_of(err, "driving")
            ours_hud = hud_median(hud)
            peer_hud = peer_mem = None
            if peer:
                phud = tempfile.mkdtemp(dir=work)
                penv = hud_env(env, phud)
                penv["HOME"] = tempfile.mkdtemp(dir=work)
                _, _, _, peer_mem = cpu_of([peer] + PEER_ARGS + ["--profile-time=%d" % max(4, int(a.seconds))], penv)
                peer_hud = hud_median(phud)
            rows.append((label, "driving %s, work median (ms)" % a.level, d["median"], None, peer_hud,
                         "p99 %.1f, longest %.1f" % (d["p99"], d["longest"])))
            if ours_hud:
                rows.append((label, "driving %s, HUD frame time (ms)" % a.level, ours_hud, None, peer_hud, ""))
            if base:
                bhud = tempfile.mkdtemp(dir=work)
                run(ours("--scene", a.level, "--frames", str(frames), "--quality", "3", "--input", drive, binary=base),
                    hud_env(env, bhud))
                rows.append((label, "  baseline: driving, HUD frame time (ms)", hud_median(bhud), None, peer_hud, ""))
            if peer_mem:
                rows.append((label, "peak memory while driving (MiB)", d["peak"], None, peer_mem, ""))

            if a.wide and threads == "2":
                def wide_fps(binary, lv):
                    s = stats_of(run([binary, "--data-dir", tempfile.mkdtemp(dir=work), "--stats", "--size", "2400x1080",
                                      "--scene", lv, "--frames", str(frames), "--uncapped", "--quality", "3", "--input",
                                      drive], env)[0], lv)
                    return 1000.0 / max(s["median"], 1e-3) if s["median"] else None
                worst = None
                for lv in levels:
                    fps = wide_fps(game, lv)
                    rows.append((label, "2400x1080 %s (frames/s)" % lv, fps, None, None, ">= 30"))
                    if base:
                        rows.append((label, "  baseline: 2400x1080 %s (frames/s)" % lv, wide_fps(base, lv), None, None, ""))
                    if worst is None or fps < worst[1]:
                        worst = (lv, fps)
                if worst:
                    rows.append((label, "2400x1080 worst level %s (frames/s)" % worst[0], worst[1], None, None, ">= 30"))

    shutil.rmtree(work, ignore_errors=True)
    print("%-18s %-42s %10s %10s %10s %12s %12s  %s" % ("", "figure", "ours", "floor", "peer", "ours/floor",
                                                      "ours/peer", "goal"))
    for label, what, o, f, p, goal in rows:
        def num(v):
            return "%10.1f" % v if v is not None else "%10s" % "-"

        def ratio(x, y):
            return "%12.2f" % (x / y) if (x is not None and y) else "%12s" % "-"
        print("%-18s %-42s %s %s %s %s %s  %s" % (label, what, num(o), num(f), num(p), ratio(o, f), ratio(o, p), goal))


if __name__ == "__main__":
    main()
