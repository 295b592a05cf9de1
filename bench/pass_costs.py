#!/usr/bin/env python3
"""What each part of the driving frame's GPU work costs on the software GL, without a scratch
build: the game drives a level several times, once with the shipped shaders and once with each
part taken out of a copy of them (the sun's shadow tap, the picture read of lit meshes, all of
the lit shading, the glow's bright pass, the glow's blur, the shadow casters' drawing), the runs
alternated, and the CPU time a frame saves beside the frame work time prints per part.

  bench/pass_costs.py [--build DIR] [--level level_15] [--threads 2] [--runs 3] [--frames 600]
                      [--only NAME[,NAME...]]

The software GL's threads do the frame's pixel work, so the CPU time of the whole run (the same
start-up in every run) is the steadier measure on a shared machine; the work time is what a
player waits. The pictures these runs draw are not the game's: only the differences count.
"""
import argparse
import os
import shutil
import statistics
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import compare  # noqa: E402  (its virtual display and the --stats line)

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# name -> (what is taken out, [(shader file, text, replacement)]). A text that is no longer in
# its shader stops the run: the part would silently cost nothing.
PARTS = {
    "shadow-tap": ("the sun's shadow map read of lit pixels",
                   [("lit.frag", "float sun = sunVisibility();", "float sun = 1.0;")]),
    "picture-read": ("the picture read of lit pixels",
                     [("lit.frag", "vec4 albedo = u_color * texture(u_tex, v_uv);", "vec4 albedo = u_color;")]),
    "lit-shading": ("all of the lit shading (its colour alone)",
                    [("lit.frag", "  fragColor = vec4(rgb, albedo.a);", "  fragColor = u_color;")]),
    "glow-bright": ("the glow's bright pass reads",
                    [("glow.frag", "  fragColor = vec4(c * over, 1.0);", "  fragColor = vec4(0.0);")]),
    "glow-blur": ("the glow's two blur passes' reads",
                  [("glow.frag", "  fragColor = vec4(c, 1.0);", "  fragColor = vec4(0.0);")]),
    "shadow-casters": ("the casters' drawing into the shadow map",
                       [("shadow.vert", "  gl_Position = u_lightViewProj * (u_model * vec4(a_position, 1.0));",
                         "  gl_Position = vec4(2.0, 2.0, 2.0, 1.0);")]),
}


def folders(game):
    """The assets and pictures folders a built game reads, from the marker beside it."""
    assets, pictures = os.path.join(ROOT, "assets"), None
    marker = os.path.join(os.path.dirname(game), "zembravo-build-tree.txt")
    if os.path.exists(marker):
        with open(marker) as f:
            for line in f:
                key, _, value = line.strip().partition("=")
                if key == "assets":
                    assets = value
                elif key == "pictures":
                    pictures = value
    return assets, pictures or os.path.join(assets, "pictures")


def variant(work, name, assets, pictures, edits):
    """A copy of the assets with the edits made; the pictures are the build's own."""
    folder = os.path.join(work, name)
    shutil.copytree(assets, folder, ignore=shutil.ignore_patterns("pictures"))
    os.symlink(pictures, os.path.join(folder, "pictures"))
    for shader, text, replacement in edits:
        path = os.path.join(folder, "shaders", shader)
        with open(path) as f:
            source = f.read()
        if text not in source:
            sys.exit("pass_costs: %s: shaders/%s no longer holds %r; update PARTS" % (name, shader, text))
        with open(path, "w") as f:
            f.write(source.replace(text, replacement))
    return folder


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--build", default=os.path.join(ROOT, "build-rel"), help="a Release build folder")
    ap.add_argument("--level", default="level_15")
    ap.add_argument("--threads", default="2", help="software-GL threads, or 'all'")
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--frames", type=int, default=600)
    ap.add_argument("--size", default="1280x720")
    ap.add_argument("--only", default="", help="comma-separated part names (default: all)")
    a = ap.parse_args()
    game = os.path.join(os.path.abspath(a.build), "app", "zembravo")
    if not os.access(game, os.X_OK):
        sys.exit("pass_costs: no game at %s" % game)
    names = [n for n in a.only.split(",") if n] or list(PARTS)
    for n in names:
        if n not in PARTS:
            sys.exit("pass_costs: no part %r (parts: %s)" % (n, ", ".join(PARTS)))
    assets, pictures = folders(game)
    work = tempfile.mkdtemp(prefix="zb-pass-costs-")
    try:
        folder = {"shipped": variant(work, "shipped", assets, pictures, [])}
        for n in names:
            folder[n] = variant(work, n, assets, pictures, PARTS[n][1])
        drive = os.path.join(work, "drive.txt")
        with open(drive, "w") as f:
            # As bench/compare.py drives: gas from the second second on, a turn now and then.
            f.write("60 key down Up\n")
            for start in range(200, a.frames, 240):
                f.write("%d key down Left\n%d key up Left\n" % (start, start + 60))
        cpu = {k: [] for k in folder}
        work_ms = {k: [] for k in folder}
        with compare.Display() as display:
            env = dict(os.environ, DISPLAY=display.name)
            if a.threads == "all":
                env.pop("LP_NUM_THREADS", None)
            else:
                env["LP_NUM_THREADS"] = a.threads
            for _ in range(a.runs):
                for k, assets_dir in folder.items():
                    data = tempfile.mkdtemp(dir=work)
                    err, _, seconds, _ = compare.cpu_of(
                        [game, "--assets", assets_dir, "--data-dir", data, "--stats", "--size", a.size, "--scene",
                         a.level, "--frames", str(a.frames), "--uncapped", "--quality", "3", "--input", drive], env)
                    cpu[k].append(seconds)
                    work_ms[k].append(compare.stats_of(err, k)["median"])
        base_cpu, base_work = statistics.median(cpu["shipped"]), statistics.median(work_ms["shipped"])
        print("%s at %s, LP_NUM_THREADS=%s, %d runs of %d frames (medians)" % (a.level, a.size, a.threads, a.runs,
                                                                                a.frames))
        print("%-16s %10s %12s %14s  %s" % ("taken out", "work (ms)", "saves (ms)", "CPU/frame saved", "what"))
        print("%-16s %10.2f %12s %14s" % ("nothing", base_work, "", ""))
        for n in names:
            saved_cpu = (base_cpu - statistics.median(cpu[n])) * 1000.0 / a.frames
            w = statistics.median(work_ms[n])
            print("%-16s %10.2f %12.2f %11.2f ms  %s" % (n, w, base_work - w, saved_cpu, PARTS[n][0]))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
