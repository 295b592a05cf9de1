#!/usr/bin/env python3
"""Writes assets/art/asphalt.svg: a 256 x 256 tile of parking-lot asphalt (run by hand).

Grit of light and dark stones over a mid grey, with a few faint worn patches so that the repeats
on a large ground do not line up into a visible grid. Everything near an edge is drawn again
one tile over, so the picture wraps without a seam.
"""

import os
import random

SIZE = 256
HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.normpath(os.path.join(HERE, "..", "..", "assets", "art", "asphalt.svg"))


def wrapped(x, y, r):
    """The positions a shape of radius r at (x, y) is drawn at so that the tile wraps."""
    xs = [x] + ([x + SIZE] if x - r < 0 else []) + ([x - SIZE] if x + r > SIZE else [])
    ys = [y] + ([y + SIZE] if y - r < 0 else []) + ([y - SIZE] if y + r > SIZE else [])
    return [(a, b) for a in xs for b in ys]


def main():
    rnd = random.Random(20240611)
    out = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">' % ((SIZE,) * 4),
           "<!-- Parking-lot asphalt, a tile that repeats across the ground of every level. -->",
           '<rect width="%d" height="%d" fill="#565B62"/>' % (SIZE, SIZE)]
    # worn and patched areas, very faint
    for _ in range(9):
        x, y, r = rnd.uniform(0, SIZE), rnd.uniform(0, SIZE), rnd.uniform(28, 70)
        shade = rnd.choice(["#5D6269", "#51565D", "#5A5F66"])
        for a, b in wrapped(x, y, r * 1.4):
            out.append('<ellipse cx="%.1f" cy="%.1f" rx="%.1f" ry="%.1f" fill="%s" opacity="0.45"/>'
                       % (a, b, r * 1.4, r, shade))
    # grit: small stones, most darker than the binder, some lighter
    palette = ["#4B5056", "#4F545A", "#474B51", "#62676E", "#686D74", "#5D6269"]
    for _ in range(1500):
        x, y = rnd.uniform(0, SIZE), rnd.uniform(0, SIZE)
        r = rnd.choice([0.6, 0.8, 1.0, 1.0, 1.3, 1.7])
        colour = rnd.choice(palette)
        for a, b in wrapped(x, y, r):
            out.append('<circle cx="%.1f" cy="%.1f" r="%.1f" fill="%s"/>' % (a, b, r, colour))
    out.append("</svg>")
    with open(OUT, "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
