"""The places the yards stand in, the sky above them and the pictures both are painted with.

Each place is one model around the yard, drawn with the palette picture (assets/art/palette.svg,
written here): every piece takes its colour from one swatch, so a whole place of sheds, fences,
trees and containers is one mesh and one draw. The places are drawn unlit, so the palette holds
each colour also as it looks lit, face by face (tops in the sun, the four sides, undersides) and
a little hazed by the distance they stand at; the far ground beyond the yard is a picture of its
own that fades into the haze. Lit models painted from the palette use its plain colours. Everything below a truck's height stands outside
the 120 x 120 ground of the levels and their kerbs (|x| or |z| beyond 63), where the truck never
drives, and nothing here has a collider. The sky is a band round the yard from below the horizon to 10 degrees up, a thin closed
shell whose inner side faces the yard, mapped onto the sky picture (assets/art/sky.svg, also
written here): the haze, a far skyline, low clouds and the blue rising to the camera's clear
colour, which is the sky above it. Every pixel of sky the band covers costs a texture read, the
clear colour nothing.

Run through models.py, which writes the models and both pictures.
"""

import math
import os
import random

from geometry import Model, box, cylinder, hexahedron, prism

HERE = os.path.dirname(os.path.abspath(__file__))
ART = os.path.normpath(os.path.join(HERE, "..", "..", "assets", "art"))

# --- the palette: 8 x 8 swatches of 32 px in a 256 px picture ---------------------------------

PALETTE_ROWS = [
    # walls
    ["#E3D9C3", "#B7BCC2", "#6F8FB0", "#B5563F", "#6E8F6A", "#E0B24A", "#F1EFE8", "#9A5B45"],
    # roofs, windows, doors, metal
    ["#4B5058", "#8E3B2E", "#7B8189", "#3F5E4A", "#2F3E50", "#F3E2A2", "#5B6169", "#9BA2A9"],
    # containers
    ["#B8432F", "#2F6DA8", "#3F8A5A", "#D9822B", "#8C949C", "#2E8C8C", "#E2E2DC", "#E0B534"],
    # trees, ground, fences, crane
    ["#3D6B3A", "#5F8D45", "#6B4A32", "#7C9B57", "#4E7A3E", "#A7ADB3", "#4C7A5A", "#E8B42A"],
    # signs, water, concrete, dark
    ["#C8362E", "#2D5DA8", "#FAFAF6", "#3E6F8E", "#A8A49B", "#2A2D31", "#D8D2C4", "#8F7B5E"],
]
PALETTE_NAMES = [
    ["cream", "grey", "blue", "red", "green", "yellow", "white", "brick"],
    ["roof", "roof_red", "roof_grey", "roof_green", "window", "window_lit", "door", "metal"],
    ["box_red", "box_blue", "box_green", "box_orange", "box_grey", "box_teal", "box_white", "box_yellow"],
    ["leaf", "leaf_light", "trunk", "grass", "hedge", "fence", "fence_green", "crane"],
    ["sign_red", "sign_blue", "sign_white", "water", "concrete", "dark", "sand", "earth"],
]
# Each colour as it is, then lit: its top in the sun, its sides facing +x, -x, +z and -z, and its
# underside (with the sun high behind the start and the sky's light all round; a place turned by
# its level keeps its own light, which nobody can tell at that distance).
SHADES = ["plain", "top", "+x", "-x", "+z", "-z", "under"]
SHADE_GAIN = {"plain": 1.0, "top": 1.12, "+x": 0.94, "-x": 0.76, "+z": 0.84, "-z": 1.0, "under": 0.6}
HAZE = 0.12  # how far the lit shades lean towards the horizon's haze
# The lit shades stay under the camera glow's threshold (0.85 of full), so a white shed or a
# yellow crane does not bloom at the edge of the picture.
SHADE_MAX = 212
SW = 16      # swatch size in pixels; 16 across
PAL_W = 256
COLOURS = [(name, colour) for names, row in zip(PALETTE_NAMES, PALETTE_ROWS) for name, colour in zip(names, row)]
PAL_H = SW * ((len(COLOURS) * len(SHADES) + 15) // 16)
SWATCH = {}
for k, (name, _) in enumerate(COLOURS):
    for s, shade in enumerate(SHADES):
        i = k * len(SHADES) + s
        # uv (0, 0) is the picture's bottom-left; swatch centres.
        SWATCH[(name, shade)] = (((i % 16) + 0.5) * SW / PAL_W, 1 - ((i // 16) + 0.5) * SW / PAL_H)


def _rgb(h):
    return [int(h[i:i + 2], 16) for i in (1, 3, 5)]


def shaded(colour, shade):
    if shade == "plain":
        return colour
    out = []
    for c, h in zip(_rgb(colour), _rgb(SKY_HAZE)):
        v = c * SHADE_GAIN[shade]
        out.append(min(SHADE_MAX, int(round(v * (1 - HAZE) + h * HAZE))))
    return "#%02X%02X%02X" % tuple(out)


def palette_svg():
    out = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">'
           % (PAL_W, PAL_H, PAL_W, PAL_H),
           "<!-- The scenery palette: each colour plain and lit face by face; each place model takes"
           " every piece's colour from one swatch (written by tools/modelgen/scenery.py). -->",
           '<rect width="%d" height="%d" fill="#808080"/>' % (PAL_W, PAL_H)]
    for k, (name, colour) in enumerate(COLOURS):
        for s, shade in enumerate(SHADES):
            i = k * len(SHADES) + s
            out.append('<rect x="%d" y="%d" width="%d" height="%d" fill="%s"/>'
                       % ((i % 16) * SW, (i // 16) * SW, SW, SW, shaded(colour, shade)))
    out.append("</svg>")
    return "\n".join(out) + "\n"


def land_svg(colour, water_beyond=None):
    """The ground beyond the yard, on a plane 780 m across: the land's colour near the yard (and
    water from `water_beyond` metres out along +z, the picture's top), fading into the haze by the
    horizon from 70 m out to 330 m."""
    out = ['<svg xmlns="http://www.w3.org/2000/svg" width="128" height="128" viewBox="0 0 128 128">',
           "<!-- The land round a yard, fading into the haze (written by tools/modelgen/scenery.py). -->",
           "<defs>", '<radialGradient id="g" cx="64" cy="64" r="64" gradientUnits="userSpaceOnUse">']
    for metres in (0, 70, 100, 140, 190, 250, 330, 390):
        f = min(max((metres - 70) / 260.0, 0.0), 1.0)
        out.append('<stop offset="%.3f" stop-color="%s" stop-opacity="%.3f"/>' % (metres / 390.0, SKY_HAZE, f))
    out += ["</radialGradient>", "</defs>", '<rect width="128" height="128" fill="%s"/>' % colour]
    if water_beyond is not None:
        out.append('<rect width="128" height="%.2f" fill="%s"/>'
                   % ((390.0 - water_beyond) / 780.0 * 128, dict(COLOURS)["water"]))
    out += ['<rect width="128" height="128" fill="url(#g)"/>', "</svg>"]
    return "\n".join(out) + "\n"


LANDS = {"land_harbour": ("#9C9A92", 92.0), "land_grass": ("#7E9A5A", None),
         "land_gravel": ("#8E9188", None)}


# --- the sky ------------------------------------------------------------------------------------
#
# The band's texture coordinate v follows the elevation: most of the picture's rows go above the
# horizon, where the far skyline and the clouds are.

SKY_W, SKY_H = 1024, 256
SKY_RADIUS = 400.0
SKY_HAZE = "#C9D8E3"   # the horizon, and the haze the land fades into
SKY_LOW = "#A6C4E4"
SKY_TOP = "#739ED9"    # the game camera's clear colour: the sky above the band
SKY_BANDS = [(-12.0, 0.0), (0.0, 0.08), (10.0, 1.0)]  # (elevation, v)
SKY_TOP_ELEVATION = 10.0
SKY_REPEAT = 2  # the picture goes round the band twice


def sky_v(elevation):
    for (e0, v0), (e1, v1) in zip(SKY_BANDS, SKY_BANDS[1:]):
        if elevation <= e1:
            return v0 + (v1 - v0) * (elevation - e0) / (e1 - e0)
    return 1.0


def sky_row(elevation):
    """The picture row (from the top) of an elevation in degrees."""
    return SKY_H * (1 - sky_v(elevation))


def sky_svg():
    rnd = random.Random(16)
    out = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">'
           % (SKY_W, SKY_H, SKY_W, SKY_H),
           "<!-- The sky around every yard: blue above, hazy at the horizon, a far skyline and a few"
           " clouds; it wraps left to right (written by tools/modelgen/scenery.py). -->",
           "<defs>",
           '<linearGradient id="air" x1="0" y1="0" x2="0" y2="1">']
    for e, colour in [(10, SKY_TOP), (5, SKY_LOW), (1.5, "#BBD0E6"), (0, SKY_HAZE)]:
        out.append('<stop offset="%.4f" stop-color="%s"/>' % (sky_row(e) / SKY_H, colour))
    out += ["</linearGradient>",
            '<filter id="soft" x="-20%" y="-40%" width="140%" height="180%">'
            '<feGaussianBlur stdDeviation="3"/></filter>',
            "</defs>",
            '<rect width="%d" height="%d" fill="url(#air)"/>' % (SKY_W, SKY_H),
            '<rect y="%.1f" width="%d" height="%.1f" fill="%s"/>'
            % (sky_row(0), SKY_W, SKY_H - sky_row(0), SKY_HAZE)]

    def wrapped(x, half):
        return [x] + ([x + SKY_W] if x - half < 0 else []) + ([x - SKY_W] if x + half > SKY_W else [])

    # Far hills and a distant town, pale with distance; each drawn again one picture over where it
    # crosses an edge so the seam never shows.
    horizon = sky_row(0)
    hills = []
    x = 0.0
    while x < SKY_W:
        w = rnd.uniform(90, 220)
        h = rnd.uniform(0.8, 2.2)
        hills.append((x + w / 2, w / 2, h))
        x += w * 0.7
    for cx, half, h in hills:
        for at in wrapped(cx, half):
            top = sky_row(h)
            out.append('<path d="M %.1f %.1f Q %.1f %.1f %.1f %.1f Z" fill="#ADC0CF"/>'
                       % (at - half, horizon + 1, at, 2 * top - horizon, at + half, horizon + 1))
    x = 0.0
    while x < SKY_W:
        w = rnd.uniform(6, 18)
        h = rnd.choice([0.6, 0.9, 1.2, 1.6, 2.4]) * rnd.uniform(0.8, 1.2)
        if rnd.random() < 0.75:
            for at in wrapped(x + w / 2, w / 2):
                top = sky_row(h)
                out.append('<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" fill="#9DB2C3"/>'
                           % (at - w / 2, top, w, horizon - top + 1))
        x += w + rnd.uniform(0, 26)
    # Clouds: a flat-bottomed heap of puffs, grey underneath, each soft at the edge. Rows near the
    # horizon hold more degrees' worth of picture than columns do, so the puffs are drawn tall to
    # look round from the yard.
    for _ in range(10):
        cx = rnd.uniform(0, SKY_W)
        e = rnd.uniform(3.0, 5.5)
        cy = sky_row(e)
        size = rnd.uniform(7, 16)
        tall = (sky_row(e - 1) - sky_row(e)) / (SKY_W * SKY_REPEAT / 360.0)
        for at in wrapped(cx, size * 1.6):
            out.append('<g filter="url(#soft)">')
            out.append('<ellipse cx="%.1f" cy="%.1f" rx="%.1f" ry="%.1f" fill="#D6E1EC"/>'
                       % (at, cy + size * 0.1 * tall, size * 1.5, size * 0.25 * tall))
            for k in range(5):
                px = at + (k - 2) * size * 0.55 + rnd.uniform(-2, 2)
                r = size * rnd.uniform(0.35, 0.55) * (1.3 if k == 2 else 1.0)
                out.append('<ellipse cx="%.1f" cy="%.1f" rx="%.1f" ry="%.1f" fill="#F4F7FA"/>'
                           % (px, cy - r * 0.45 * tall, r, r * tall))
            out.append("</g>")
    out.append("</svg>")
    return "\n".join(out) + "\n"


def sky_dome():
    m = Model("sky_dome", "Sky band: a thin closed shell of radius %g round the yard from 12 degrees\n"
              "below the horizon to %g above, its inner side facing in, mapped onto the sky picture\n"
              "(v follows the elevation, the picture goes round twice). Drawn unlit, without\n"
              "shadows; above it the camera's clear colour is the sky.\n"
              "Origin: the middle of the yard, on the ground." % (SKY_RADIUS, SKY_TOP_ELEVATION))
    rings = [-12, -4, 0, 1, 2, 3, 4.5, 6, 8, SKY_TOP_ELEVATION]
    sides = 24
    thick = 1.0

    def at(r, e, i):
        t = 2 * math.pi * i / sides
        ce, se = math.cos(math.radians(e)), math.sin(math.radians(e))
        return (r * ce * math.sin(t), r * se, r * ce * math.cos(t))

    def uv(e, i):
        return (SKY_REPEAT * i / sides, min(max(sky_v(e), 0.004), 0.996))

    for k in range(len(rings) - 1):
        e0, e1 = rings[k], rings[k + 1]
        for i in range(sides):
            j = i + 1
            inner = [at(SKY_RADIUS, e0, i), at(SKY_RADIUS, e0, j), at(SKY_RADIUS, e1, j), at(SKY_RADIUS, e1, i)]
            tex = [uv(e0, i), uv(e0, j), uv(e1, j), uv(e1, i)]
            mid = [sum(p[c] for p in inner) / len(inner) for c in range(3)]
            m.face(inner, (-mid[0], -mid[1], -mid[2]), uvs=tex)
            outer = [tuple(c * (SKY_RADIUS + thick) / SKY_RADIUS for c in p) for p in inner]
            m.face(outer, tuple(mid), uvs=tex)
    # the rims joining the two sides at the bottom and the top
    for e, down in ((rings[0], -1), (rings[-1], 1)):
        for i in range(sides):
            j = i + 1
            quad = [at(SKY_RADIUS, e, i), at(SKY_RADIUS, e, j), at(SKY_RADIUS + thick, e, j), at(SKY_RADIUS + thick, e, i)]
            m.face(quad, (0, down, 0), uvs=[uv(e, i)] * 4)
    return m


# --- placing pieces: a side of a place is drawn as if it lay beyond +z and turned into place ---

class Turned:
    """Draws into a model with every point turned about y by a multiple of 90 degrees and moved."""

    def __init__(self, m, quarter, shift=(0.0, 0.0)):
        self.m = m
        self.quarter = quarter % 4
        self.shift = shift

    def _p(self, p):
        x, y, z = p
        for _ in range(self.quarter):
            x, z = z, -x
        return (x + self.shift[0], y, z + self.shift[1])

    def _d(self, d):
        x, y, z = d
        for _ in range(self.quarter):
            x, z = z, -x
        return (x, y, z)

    @property
    def paint(self):
        return self.m.paint

    @paint.setter
    def paint(self, v):
        self.m.paint = v

    def face(self, points, hint, normals=None, uvs=None):
        self.m.face([self._p(p) for p in points], self._d(hint),
                    [self._d(n) for n in normals] if normals else None, uvs)

    def solid(self, faces):
        self.m.solid([[self._p(p) for p in f] for f in faces])


def paint(m, name):
    """Paints what comes next in `name`, lit by the way each face turns (for the unlit places)."""
    def pick(n):
        if n[1] > 0.7:
            shade = "top"
        elif n[1] < -0.7:
            shade = "under"
        elif abs(n[0]) >= abs(n[2]):
            shade = "+x" if n[0] > 0 else "-x"
        else:
            shade = "+z" if n[2] > 0 else "-z"
        return SWATCH[(name, shade)]
    m.paint = pick


def flat_paint(m, name):
    """Paints what comes next in the plain `name`, for lit models."""
    m.paint = SWATCH[(name, "plain")]


def shed(m, x0, z0, x1, z1, h, wall, roof, doors=0, windows=0, ridge=None, front=-1):
    """A building from (x0, z0) to (x1, z1), walls h high; a gabled roof along x when ridge gives
    its height above the walls, else a flat roof with a parapet. Doors and windows go on the side
    towards the yard (front -1: the low-z side)."""
    paint(m, wall)
    box(m, (x0, 0.0, z0), (x1, h, z1))
    paint(m, roof)
    if ridge:
        zm = (z0 + z1) / 2
        prism(m, "x", [(z0 - 0.3, h), (z1 + 0.3, h), (zm, h + ridge)], x0 - 0.3, x1 + 0.3)
    else:
        box(m, (x0 - 0.15, h, z0 - 0.15), (x1 + 0.15, h + 0.5, z1 + 0.15))
    zf = z0 if front < 0 else z1
    out = -0.12 if front < 0 else 0.12
    face_lo, face_hi = (zf + out, zf) if front < 0 else (zf, zf + out)
    if doors:
        paint(m, "door")
        step = (x1 - x0) / doors
        for k in range(doors):
            cx = x0 + step * (k + 0.5)
            box(m, (cx - step * 0.32, 0.0, face_lo), (cx + step * 0.32, min(4.6, h - 1.2), face_hi))
    if windows:
        paint(m, "window")
        step = (x1 - x0) / windows
        y0 = min(5.4, h - 1.6) if doors else 1.2
        rows = 1 if h < 7 or doors else int((h - 1.2) // 3.2)
        for r in range(rows):
            yy = y0 + r * 3.2
            for k in range(windows):
                cx = x0 + step * (k + 0.5)
                box(m, (cx - step * 0.3, yy, face_lo), (cx + step * 0.3, yy + 1.3, face_hi))


def tree(m, x, z, h=7.0, leaf="leaf"):
    paint(m, "trunk")
    cylinder(m, "y", (x, 0.0, z), 0.22, 0.16, 0.0, h * 0.4, 4)
    paint(m, leaf)
    cylinder(m, "y", (x, 0.0, z), h * 0.3, h * 0.05, h * 0.3, h * 0.75, 5, turn=0.3)
    cylinder(m, "y", (x, 0.0, z), h * 0.22, 0.0, h * 0.6, h, 5, turn=0.9)


def fence(m, x0, x1, z, every=8.0, h=2.0, colour="fence"):
    """A yard fence along x at z: a low plinth, posts and two rails."""
    paint(m, "concrete")
    box(m, (x0, 0.0, z - 0.12), (x1, 0.35, z + 0.12))
    paint(m, colour)
    n = max(1, int(round((x1 - x0) / every)))
    for k in range(n + 1):
        x = x0 + (x1 - x0) * k / n
        box(m, (x - 0.06, 0.35, z - 0.06), (x + 0.06, h, z + 0.06))
    for y in (h * 0.55, h - 0.08):
        box(m, (x0, y - 0.04, z - 0.03), (x1, y + 0.04, z + 0.03))


def lamp_row(m, x0, x1, z, every=24.0, h=9.0):
    n = max(1, int(round((x1 - x0) / every)))
    for k in range(n + 1):
        x = x0 + (x1 - x0) * k / n
        paint(m, "metal")
        cylinder(m, "y", (x, 0.0, z), 0.16, 0.1, 0.0, h, 5)
        box(m, (x - 0.05, h - 0.1, z - 1.4), (x + 0.05, h, z))
        paint(m, "window_lit")
        box(m, (x - 0.22, h - 0.3, z - 1.6), (x + 0.22, h - 0.05, z - 1.0))


def container(m, x, z, along_x, colour, high=1, base=0.0):
    """A 12 m container standing at (x, z) on the ground (or at height `base`), `high` of them
    stacked."""
    hx, hz = (6.0, 1.22) if along_x else (1.22, 6.0)
    for k in range(high):
        c = colour[k % len(colour)] if isinstance(colour, list) else colour
        paint(m, c)
        box(m, (x - hx, base + k * 2.6, z - hz), (x + hx, base + k * 2.6 + 2.55, z + hz))


def tank(m, x, z, r, h, colour="white"):
    paint(m, colour)
    cylinder(m, "y", (x, 0.0, z), r, r, 0.0, h, 10)
    paint(m, "metal")
    cylinder(m, "y", (x, 0.0, z), r, r * 0.3, h, h + r * 0.35, 10)


def parked_trailer(m, x, z, colour):
    """A box trailer standing on its legs, long along z: a far-away stand-in, a few boxes."""
    paint(m, colour)
    box(m, (x - 1.25, 1.25, z - 6.5), (x + 1.25, 4.0, z + 6.5))
    paint(m, "dark")
    box(m, (x - 1.0, 0.0, z - 6.0), (x + 1.0, 1.25, z - 3.6))
    box(m, (x - 0.9, 0.0, z + 3.0), (x + 0.9, 1.25, z + 3.3))


def perimeter(m, colour="fence"):
    """The fence round the whole ground, beyond its edge and every level's kerbs, with a gap for
    the way in."""
    for q in range(4):
        t = Turned(m, q)
        if q == 2:
            fence(t, -63.5, -9.0, 63.5, colour=colour)
            fence(t, 9.0, 63.5, 63.5, colour=colour)
        else:
            fence(t, -63.5, 63.5, 63.5, colour=colour)


def tree_row(m, x0, x1, z, every, rnd, leafs=("leaf", "leaf_light")):
    x = x0
    while x <= x1:
        tree(m, x + rnd.uniform(-1.5, 1.5), z + rnd.uniform(-1.5, 1.5), rnd.uniform(6.0, 9.5), rnd.choice(leafs))
        x += every


PLACE_ABOUT = """
Drawn with the palette picture; no collider anywhere. Origin: the middle of the yard, on the
ground; everything up to a truck's height stands beyond the 120 x 120 ground and the levels'
kerbs (|x| or |z| past 63).
"""


def depot():
    m = Model("place_depot", "A truck depot round the yard: maintenance sheds with roller doors, the\n"
              "office, fuel tanks, trailers parked in a row, trees and lamp rows." + PLACE_ABOUT)
    rnd = random.Random(1)
    perimeter(m)
    # far side: two big sheds, doors towards the yard
    t = Turned(m, 0)
    shed(t, -52, 70, -8, 96, 11, "cream", "roof_grey", doors=5, ridge=3.5)
    shed(t, 4, 70, 48, 92, 9, "blue", "roof", doors=4)
    lamp_row(t, -56, 56, 65)
    # right side: the office and the fuel tanks
    t = Turned(m, 1)
    shed(t, -40, 68, -10, 84, 10, "white", "roof", windows=8)
    paint(t, "sign_red")
    box(t, (-34, 10.5, 67.6), (-16, 12.5, 68.0))
    for k, x in enumerate((8, 18, 28)):
        tank(t, x, 74, 4, 8, "white" if k != 1 else "grey")
    tree_row(t, 38, 58, 70, 6, rnd)
    # behind the start: parked trailers in a row
    t = Turned(m, 2)
    for k, x in enumerate(range(-48, 50, 8)):
        parked_trailer(t, x, 74, ["box_white", "box_blue", "box_red", "box_grey"][k % 4])
    tree_row(t, -58, 58, 90, 9, rnd)
    # left side: a workshop, trees
    t = Turned(m, 3)
    shed(t, -20, 70, 20, 88, 8, "grey", "roof_red", doors=3, ridge=3)
    tree_row(t, -58, -28, 70, 7, rnd)
    tree_row(t, 28, 58, 70, 7, rnd)
    return m


def harbour():
    m = Model("place_harbour", "A harbour round the yard: stacks of containers, two quay cranes, a\n"
              "transit shed, bollards along the quay and the water beyond it." + PLACE_ABOUT)
    rnd = random.Random(2)
    perimeter(m, "fence_green")
    colours = ["box_red", "box_blue", "box_green", "box_orange", "box_grey", "box_teal", "box_white", "box_yellow"]
    # far side: the quay with its cranes; the water beyond it is in the land's picture
    t = Turned(m, 0)
    paint(t, "concrete")
    box(t, (-150, -0.6, 64), (150, 0.02, 92))
    paint(t, "dark")
    for x in range(-60, 61, 10):
        cylinder(t, "y", (x, 0.0, 90.8), 0.35, 0.3, 0.0, 0.7, 6)
    for cx in (-34, 26):
        paint(t, "crane")
        for dx in (-7, 7):
            for dz in (76, 88):
                box(t, (cx + dx - 0.5, 0.0, dz - 0.5), (cx + dx + 0.5, 24, dz + 0.5))
        box(t, (cx - 8, 22, 74), (cx + 8, 25, 90))
        box(t, (cx - 1.5, 25, 62), (cx + 1.5, 27.5, 130))
        paint(t, "white")
        box(t, (cx - 3, 25, 82), (cx + 3, 29, 88))
    # a ship at the quay, loaded
    paint(t, "sign_red")
    hexahedron(t, [(-60, -0.2, 96), (40, -0.2, 96), (40, -0.2, 112), (-60, -0.2, 112)],
               [(-64, 6, 94), (46, 6, 94), (46, 6, 114), (-64, 6, 114)])
    for k, x in enumerate(range(-52, 30, 13)):
        container(t, x, 100, True, [colours[(k + j) % 8] for j in range(3)], high=2, base=6)
        container(t, x, 108, True, [colours[(k + j + 3) % 8] for j in range(3)], high=3, base=6)
    paint(t, "white")
    box(t, (28, 6, 98), (38, 15, 110))
    # right and behind: container stacks in blocks
    for q in (1, 2, 3):
        t = Turned(m, q)
        for row, z in enumerate((70, 74, 92)):
            for k, x in enumerate(range(-54, 55, 13)):
                if q == 2 and abs(x) < 14:
                    continue
                h = 1 + (row * 3 + k * 5 + q) % 3
                container(t, x, z, True, [colours[(row + k + j + q) % 8] for j in range(h)], high=h)
    # left: the transit shed
    t = Turned(m, 3)
    shed(t, -50, 102, 50, 124, 10, "cream", "roof_grey", doors=8)
    return m


def warehouses():
    m = Model("place_warehouses", "A warehouse district round the yard: long warehouses with loading\n"
              "docks, a brick mill with its chimney, hedges and street trees." + PLACE_ABOUT)
    rnd = random.Random(3)
    perimeter(m, "fence_green")
    # far side: two warehouses with dock doors
    t = Turned(m, 0)
    shed(t, -58, 68, -4, 100, 12, "grey", "roof", doors=8)
    shed(t, 4, 68, 58, 94, 10, "yellow", "roof_grey", doors=6)
    paint(t, "sign_blue")
    box(t, (-40, 12.5, 67.5), (-22, 14.5, 68))
    # right: the brick mill with a chimney
    t = Turned(m, 1)
    shed(t, -46, 66, 10, 90, 14, "brick", "roof", windows=12, ridge=4)
    paint(t, "brick")
    cylinder(t, "y", (22, 0.0, 82), 2.2, 1.5, 0.0, 36, 8)
    shed(t, 30, 66, 56, 82, 8, "cream", "roof_red", windows=5)
    # behind: a hedge and street trees, offices further back
    t = Turned(m, 2)
    paint(t, "hedge")
    box(t, (-58, 0.0, 64), (-9, 1.4, 66))
    box(t, (9, 0.0, 64), (58, 1.4, 66))
    tree_row(t, -56, 56, 70, 8, rnd)
    shed(t, -50, 80, -14, 96, 16, "white", "roof", windows=9)
    shed(t, 12, 80, 46, 98, 12, "blue", "roof", windows=8)
    # left: warehouses with a lamp row in front
    t = Turned(m, 3)
    shed(t, -56, 70, 0, 100, 11, "green", "roof_grey", doors=7)
    shed(t, 8, 70, 58, 96, 9, "cream", "roof", doors=5, ridge=3)
    lamp_row(t, -56, 56, 65)
    return m


def truck_stop():
    m = Model("place_truck_stop", "A truck stop in the country round the yard: the fuel canopy with its\n"
              "pumps, a diner with a tall sign, trucks resting in a row, fields and trees." + PLACE_ABOUT)
    rnd = random.Random(4)
    perimeter(m)
    # far side: the canopy and the pumps, the diner and its sign
    t = Turned(m, 0)
    paint(t, "concrete")
    box(t, (-40, 0.0, 64), (10, 0.04, 92))
    paint(t, "white")
    for x in (-34, -22, -10, 2):
        for z in (72, 84):
            box(t, (x - 0.25, 0.0, z - 0.25), (x + 0.25, 6.2, z + 0.25))
    box(t, (-37, 6.2, 69), (5, 7.2, 87))
    paint(t, "sign_red")
    box(t, (-37.1, 6.4, 68.9), (5.1, 7.0, 87.1))
    for x in (-28, -16, -4):
        for z in (72, 84):
            paint(t, "sign_blue")
            box(t, (x - 0.5, 0.0, z - 0.35), (x + 0.5, 1.8, z + 0.35))
    shed(t, 18, 68, 44, 84, 5, "cream", "roof_red", windows=6, ridge=2.5)
    paint(t, "metal")
    box(t, (50, 0.0, 70), (50.6, 16, 70.6))
    paint(t, "sign_red")
    box(t, (47, 13, 69.8), (53.6, 18, 70.8))
    paint(t, "sign_white")
    box(t, (47.8, 14, 69.6), (52.8, 17, 69.8))
    # right: trucks resting in a row
    t = Turned(m, 1)
    for k, x in enumerate(range(-44, 48, 9)):
        parked_trailer(t, x, 78, ["box_white", "box_red", "box_blue", "box_yellow", "box_green"][k % 5])
        paint(t, ["red", "blue", "white", "green", "yellow"][(k * 3) % 5])
        box(t, (x - 1.2, 0.6, 64.6), (x + 1.2, 3.6, 70.8))
    # behind and left: fields, hedges and trees, a barn
    for q in (2, 3):
        t = Turned(m, q)
        paint(t, "hedge")
        box(t, (-60, 0.0, 64), (60, 1.2, 65.5) if q == 3 else (-9, 1.2, 65.5))
        if q == 2:
            box(t, (9, 0.0, 64), (60, 1.2, 65.5))
        tree_row(t, -58, 58, 72, 11, rnd)
        tree_row(t, -50, 50, 110, 14, rnd)
    t = Turned(m, 3)
    shed(t, -20, 84, 4, 100, 6, "red", "roof_grey", ridge=4)
    return m


def register(model):
    """Adds the scenery's models to models.py's table."""
    for name, fn in (("sky_dome", sky_dome), ("place_depot", depot), ("place_harbour", harbour),
                     ("place_warehouses", warehouses), ("place_truck_stop", truck_stop)):
        def make(m=None, fn=fn):
            return fn()
        make.__name__ = name
        model(make)


def write_pictures():
    pictures = [("palette", palette_svg()), ("sky", sky_svg())] + [(n, land_svg(*v)) for n, v in LANDS.items()]
    for name, text in pictures:
        with open(os.path.join(ART, name + ".svg"), "w") as f:
            f.write(text)
        print("%-20s picture" % name)
