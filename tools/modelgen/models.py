#!/usr/bin/env python3
"""Writes the game's low-poly models into assets/models/ (run by hand, commit the output).

    python3 tools/modelgen/models.py            # every model
    python3 tools/modelgen/models.py cone van   # only models whose name contains a word

Each model is one material (the places round the yards excepted: scenery.py paints them from
one palette picture, and also writes that picture and the sky's): a vehicle is several models (body, glass, lamps, ...) on objects of
their own, each with its MeshRenderer colour. Sizes and origins are written at the top of each
file and listed in assets/scenes/parts/props/README.md.
"""

import math
import os
import sys

import scenery
from geometry import (Model, arch, bevelled_prism_x, box, cylinder, hexahedron, mirror_x, pane, prism,
                      revolve_x, rounded)

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.normpath(os.path.join(HERE, "..", "..", "assets", "models"))

MODELS = {}


def model(fn):
    MODELS[fn.__name__] = fn
    return fn


def both_sides(fn):
    """Calls fn(sign) for the right (+1) and the left (-1) side."""
    for s in (1, -1):
        fn(s)


def xspan(s, a, b):
    """The x range from |a| to |b| on side s, low end first."""
    return (min(s * a, s * b), max(s * a, s * b))


# --- the truck: drawn in the frame of the truck's body (origin 1.1 m above the ground) -----------
#
# Ground at y = -1.1; wheels of radius 0.5 at y = -0.6, x = +-1.0, z = 2.0 (steered) and -1.9
# (driven); the fifth wheel's top at (0, 0.85, -1.9); the body's box is 2.3 x 1.6 x 6.4.

TRUCK_ABOUT = """
Origin: the truck body's centre, 1.1 m above the ground (ground at y = -1.1). Front is +z.
"""

CAB_PROFILE = [(1.05, -0.05), (3.12, -0.05), (3.12, 0.6), (2.92, 1.45), (2.8, 1.56), (1.05, 1.56)]


# The shell's outline with its corners rounded (the windscreen's base and top, the roof's front
# and back, the lower front), and the edges round both sides bevelled.
CAB_SHELL = rounded(CAB_PROFILE, [0.0, 0.12, 0.14, 0.2, 0.18, 0.14], 2)
CAB_HALF = 1.15
CAB_BEVEL = 0.07

# The glass band round the cab: a closed solid a little outside the shell between the window
# sill and the window top, so from outside the cab shows dark glass on its front and sides, and
# from the driver's seat, which lies inside it, every face of it (and of the shell) turns away:
# the driver looks out through it.
GLASS_SILL, GLASS_TOP, GLASS_OUT = 0.7, 1.36, 0.018


def windscreen_z(y):
    (za, ya), (zb, yb) = CAB_PROFILE[2], CAB_PROFILE[3]
    return za + (zb - za) * (y - ya) / (yb - ya)


@model
def truck_cab(m=None):
    m = Model("truck_cab", "Truck cab: the shell with rounded corners, bevelled edges and a raked\n"
              "windscreen, a rounded roof deflector, the lower front, steps and the front wheel\n"
              "arches; painted in the truck's colour." + TRUCK_ABOUT)
    bevelled_prism_x(m, CAB_SHELL, CAB_HALF, CAB_BEVEL)
    # roof deflector
    bevelled_prism_x(m, rounded([(1.1, 1.56), (2.5, 1.56), (1.3, 1.98), (1.1, 1.98)], [0, 0, 0.2, 0], 2),
                     1.05, 0.06)
    # lower front between and ahead of the front wheels
    box(m, (-1.12, -0.5, 2.6), (1.12, -0.05, 3.1))
    box(m, (-0.7, -0.45, 1.05), (0.7, -0.05, 2.6))

    def side(s):
        x0, x1 = xspan(s, 0.95, 1.12)
        box(m, (x0, -0.62, 1.05), (x1, -0.05, 1.42))  # steps behind the wheel
        x0, x1 = xspan(s, 0.74, 1.17)
        arch(m, (2.0, -0.6), 0.56, 0.62, x0, x1, 8, 172, 12)
    both_sides(side)
    return m


@model
def truck_cab_glass(m=None):
    m = Model("truck_cab_glass", "Truck cab glass: the tinted band round the cab's front and sides at\n"
              "window height, a closed solid just outside the shell that holds the driver's eye,\n"
              "and the small back window." + TRUCK_ABOUT)
    zf0, zf1 = windscreen_z(GLASS_SILL) + GLASS_OUT, windscreen_z(GLASS_TOP) + GLASS_OUT
    band = [(1.12, GLASS_SILL), (zf0, GLASS_SILL), (zf1, GLASS_TOP), (1.12, GLASS_TOP)]
    bevelled_prism_x(m, band, CAB_HALF + GLASS_OUT, CAB_BEVEL)
    box(m, (-0.6, 0.8, 1.025), (0.6, 1.3, 1.044))
    return m


@model
def truck_cab_trim(m=None):
    m = Model("truck_cab_trim", "Truck cab trim in the cab's colour over the glass: the pillars between\n"
              "the door and the back of the cab, and the door seams." + TRUCK_ABOUT)

    def side(s):
        x0, x1 = xspan(s, CAB_HALF + GLASS_OUT, CAB_HALF + GLASS_OUT + 0.02)
        box(m, (x0, GLASS_SILL - 0.02, 1.12), (x1, GLASS_TOP + 0.02, 1.3))  # back pillar
        box(m, (x0, GLASS_SILL - 0.02, 1.92), (x1, GLASS_TOP + 0.02, 2.0))  # door's back edge
        x0, x1 = xspan(s, CAB_HALF, CAB_HALF + 0.015)
        box(m, (x0, -0.02, 1.94), (x1, GLASS_SILL, 1.97))                 # door seam
    both_sides(side)
    return m


@model
def truck_mirrors(m=None):
    m = Model("truck_mirrors", "Truck mirrors: an arm out of each front corner of the cab holding a\n"
              "tall main mirror and a small wide-angle one below it, in dark plastic." + TRUCK_ABOUT)

    def side(s):
        x0, x1 = xspan(s, 1.1, 1.42)
        box(m, (x0, 1.3, 2.72), (x1, 1.36, 2.78))       # upper arm
        box(m, (x0, 0.62, 2.74), (x1, 0.67, 2.79))      # lower arm
        x0, x1 = xspan(s, 1.38, 1.5)
        hexahedron(m, [(x0, 0.82, 2.66), (x1, 0.82, 2.66), (x1, 0.82, 2.86), (x0, 0.82, 2.86)],
                   [(x0, 1.4, 2.68), (x1, 1.4, 2.68), (x1, 1.4, 2.84), (x0, 1.4, 2.84)])  # main mirror
        box(m, (x0, 0.52, 2.68), (x1, 0.78, 2.86))      # wide-angle mirror
    both_sides(side)
    return m


def steering_ring(m, centre, r, thick, tilt, pieces):
    """A ring round an axis that leans back from +z by `tilt` degrees, in straight pieces."""
    cx, cy, cz = centre
    ct, st = math.cos(math.radians(tilt)), math.sin(math.radians(tilt))

    def pt(a, rr, dz):
        # in the ring's own plane: x across, y up the ring; dz along its axis
        x, y = rr * math.cos(a), rr * math.sin(a)
        return (cx + x, cy + y * ct + dz * st, cz - y * st + dz * ct)

    for i in range(pieces):
        a0, a1 = 2 * math.pi * i / pieces, 2 * math.pi * (i + 1) / pieces
        bottom = [pt(a0, r - thick, -thick / 2), pt(a0, r + thick, -thick / 2),
                  pt(a1, r + thick, -thick / 2), pt(a1, r - thick, -thick / 2)]
        top = [pt(a0, r - thick, thick / 2), pt(a0, r + thick, thick / 2),
               pt(a1, r + thick, thick / 2), pt(a1, r - thick, thick / 2)]
        hexahedron(m, bottom, top)
    for a in (0.0, math.pi, 1.5 * math.pi):
        hexahedron(m, [pt(a - 0.12, 0.03, -0.01), pt(a + 0.12, 0.03, -0.01), pt(a + 0.05, r - thick, -0.01),
                       pt(a - 0.05, r - thick, -0.01)],
                   [pt(a - 0.12, 0.03, 0.01), pt(a + 0.12, 0.03, 0.01), pt(a + 0.05, r - thick, 0.01),
                    pt(a - 0.05, r - thick, 0.01)])


def hose_coil(m, top, bottom, r, turns, pieces, thick=0.035):
    """A coiled air line hanging from `top` down to `bottom` (two points on a vertical line), in
    straight pieces round the line."""
    x, y0, z = top
    y1 = bottom[1]
    n = turns * pieces
    for k in range(n):
        a0, a1 = 2 * math.pi * k / pieces, 2 * math.pi * (k + 1) / pieces
        p0 = (x + r * math.cos(a0), y0 + (y1 - y0) * k / n, z + r * math.sin(a0))
        p1 = (x + r * math.cos(a1), y0 + (y1 - y0) * (k + 1) / n, z + r * math.sin(a1))
        lo = tuple(min(a, b) - thick for a, b in zip(p0, p1))
        hi = tuple(max(a, b) + thick for a, b in zip(p0, p1))
        box(m, lo, hi)


@model
def truck_air_lines(m=None):
    m = Model("truck_air_lines", "Truck air lines behind the cab: the carrier post, the red and the\n"
              "yellow coiled air lines and the black electric line the trailer plugs into; painted\n"
              "from the palette picture." + TRUCK_ABOUT)
    scenery.flat_paint(m, "metal")
    box(m, (-0.05, 0.34, 0.9), (0.05, 1.5, 1.0))          # carrier post
    box(m, (-0.45, 1.42, 0.88), (0.45, 1.5, 1.0))         # its arm
    for x, colour in ((-0.35, "sign_red"), (0.35, "yellow")):
        scenery.flat_paint(m, colour)
        hose_coil(m, (x, 1.4, 0.8), (x, 0.5, 0.8), 0.09, 3, 6)
    scenery.flat_paint(m, "dark")
    box(m, (-0.03, 0.36, 0.78), (0.03, 1.42, 0.84))
    m.paint = None
    return m


# The driver sits on the left, the eye at about (-0.5, 1.15, 1.95), looking a little down.
# The dashboard fills the cab's front from the floor to under the windscreen, so the driver looks
# over it and never down through the cab's front.
DASH = [(2.55, 0.0), (3.08, 0.0), (3.08, 0.62), (3.0, 0.8), (2.55, 0.82)]
HOOD = [(2.56, 0.8), (2.78, 0.8), (2.72, 0.92), (2.58, 0.92)]


@model
def truck_dash(m=None):
    m = Model("truck_dash", "Truck dashboard, seen from the driver's seat: the panel that fills the\n"
              "cab's front under the windscreen and the instrument hood. The shell and the glass\n"
              "hide it from outside." + TRUCK_ABOUT)
    prism(m, "x", DASH, -1.05, 1.05)
    prism(m, "x", HOOD, -0.78, -0.22)
    return m


@model
def truck_cab_inside(m=None):
    m = Model("truck_cab_inside", "Truck cab inside, seen from the driver's seat: the steering column\n"
              "and wheel, the sun visor and the windscreen pillars." + TRUCK_ABOUT)
    cylinder(m, "z", (-0.5, 0.7, 0.0), 0.035, 0.035, 2.42, 2.62, 6)   # column
    steering_ring(m, (-0.5, 0.72, 2.42), 0.2, 0.022, 35, 14)
    box(m, (-1.05, 1.38, 2.5), (1.05, 1.46, 2.84))                     # sun visor
    for s in (1, -1):
        x0, x1 = xspan(s, 1.01, 1.06)
        hexahedron(m, [(x0, 0.8, 2.94), (x1, 0.8, 2.94), (x1, 0.8, 3.0), (x0, 0.8, 3.0)],
                   [(x0, 1.4, 2.8), (x1, 1.4, 2.8), (x1, 1.4, 2.86), (x0, 1.4, 2.86)])  # pillar
    return m


@model
def truck_dash_lights(m=None):
    m = Model("truck_dash_lights", "Truck dashboard lights: the two lit dials on the instrument hood\n"
              "and a row of lit switches on the dashboard; unlit with emission." + TRUCK_ABOUT)
    for x in (-0.62, -0.38):
        cylinder(m, "z", (x, 0.86, 0.0), 0.05, 0.05, 2.55, 2.558, 12)
    for k in range(6):
        x = -0.1 + k * 0.08
        box(m, (x, 0.81, 2.64), (x + 0.05, 0.83, 2.68))
    return m


@model
def truck_grille(m=None):
    m = Model("truck_grille", "Truck grille: a frame and four slats on the cab's front face." + TRUCK_ABOUT)
    z0, z1 = 3.12, 3.15
    box(m, (-0.58, -0.02, z0), (-0.5, 0.52, z1))
    box(m, (0.5, -0.02, z0), (0.58, 0.52, z1))
    box(m, (-0.5, 0.44, z0), (0.5, 0.52, z1))
    box(m, (-0.5, -0.02, z0), (0.5, 0.06, z1))
    for i in range(3):
        y = 0.13 + i * 0.1
        box(m, (-0.5, y, z0), (0.5, y + 0.045, z1 - 0.005))
    return m


@model
def truck_headlights(m=None):
    m = Model("truck_headlights", "Truck headlights: two lamps on the cab front, either side of the\n"
              "grille; give them a warm emission." + TRUCK_ABOUT)

    def side(s):
        x0, x1 = xspan(s, 0.68, 1.04)
        box(m, (x0, 0.02, 3.12), (x1, 0.22, 3.155))
    both_sides(side)
    return m


@model
def truck_bumper(m=None):
    m = Model("truck_bumper", "Truck front bumper with rounded-off corners." + TRUCK_ABOUT)
    prism(m, "y", [(-1.2, 3.02), (1.2, 3.02), (1.2, 3.2), (1.1, 3.32), (-1.1, 3.32), (-1.2, 3.2)], -0.76, -0.44)
    return m


@model
def truck_chassis(m=None):
    m = Model("truck_chassis", "Truck chassis: frame rails, cross members, the raised frame that\n"
              "carries the fifth wheel, a catwalk behind the cab, rear mudguards, battery box and\n"
              "the rear bar." + TRUCK_ABOUT)

    def side(s):
        x0, x1 = xspan(s, 0.35, 0.5)
        box(m, (x0, -0.62, -3.1), (x1, -0.2, 3.0))      # frame rail
        box(m, (x0, -0.2, -3.05), (x1, 0.55, -0.7))     # raised frame
        x0, x1 = xspan(s, 0.7, 1.3)
        box(m, (x0, -0.02, -2.62), (x1, 0.04, -1.18))   # mudguard top
        box(m, (x0, -0.5, -2.66), (x1, -0.02, -2.62))   # mudguard flap
        x0, x1 = xspan(s, 0.5, 0.7)
        box(m, (x0, -0.06, -2.0), (x1, 0.02, -1.8))     # mudguard bracket
    both_sides(side)
    for z in (-2.9, -1.0, 0.6, 2.4):
        box(m, (-0.35, -0.56, z - 0.08), (0.35, -0.26, z + 0.08))
    box(m, (-0.62, 0.55, -2.5), (0.62, 0.7, -1.3))      # fifth-wheel mounting plate
    box(m, (-0.9, 0.28, -0.7), (0.9, 0.34, 1.03))       # catwalk
    box(m, (-0.35, -0.2, -0.7), (0.35, 0.28, -0.55))    # catwalk support
    box(m, (-1.15, -0.78, -0.6), (-0.55, -0.28, 0.4))   # battery box
    box(m, (-1.12, -0.8, -3.2), (1.12, -0.5, -3.04))    # rear bar
    return m


@model
def truck_fifth_wheel(m=None):
    m = Model("truck_fifth_wheel", "Truck fifth wheel: the coupling plate a trailer's kingpin locks\n"
              "into, its top at (0, 0.85, -1.9)." + TRUCK_ABOUT)
    cylinder(m, "y", (0.0, 0.0, -1.9), 0.66, 0.62, 0.7, 0.85, 16)
    box(m, (-0.08, 0.7, -2.62), (0.08, 0.8, -2.45))  # release handle
    return m


@model
def truck_tank(m=None):
    m = Model("truck_tank", "Truck fuel tank on the right and the exhaust stack behind the cab, in\n"
              "bright metal." + TRUCK_ABOUT)
    cylinder(m, "z", (0.88, -0.46, 0.0), 0.3, 0.3, -1.05, 0.85, 8, smooth=False)
    for z in (-0.75, 0.55):
        cylinder(m, "z", (0.88, -0.46, 0.0), 0.315, 0.315, z, z + 0.06, 8)
    cylinder(m, "y", (0.95, 0.0, 0.93), 0.075, 0.075, 0.0, 2.15, 8)
    return m


@model
def truck_taillights(m=None):
    m = Model("truck_taillights", "Truck tail lights on the rear bar; give them a red emission." + TRUCK_ABOUT)

    def side(s):
        x0, x1 = xspan(s, 0.68, 1.06)
        box(m, (x0, -0.74, -3.232), (x1, -0.56, -3.2))
    both_sides(side)
    return m


# --- wheels ---------------------------------------------------------------------------------

WHEEL_ABOUT = """
Origin: the wheel's centre; the axle runs along x, so the object turning it spins about x.
Radius 0.5, width 0.45: the truck's and the trailer's wheels.
"""


@model
def wheel_tyre(m=None):
    m = Model("wheel_tyre", "Wheel tyre: tread, rounded shoulders and sidewalls around a 0.3 bore." + WHEEL_ABOUT)
    revolve_x(m, [(-0.225, 0.3), (-0.225, 0.45), (-0.185, 0.5), (0.185, 0.5), (0.225, 0.45), (0.225, 0.3)], 16)
    return m


@model
def wheel_rim(m=None):
    m = Model("wheel_rim", "Wheel rim: the disc set into the tyre, a hub and six wheel nuts on each\n"
              "side, so a turning wheel shows it turns." + WHEEL_ABOUT)
    cylinder(m, "x", (0.0, 0.0, 0.0), 0.3, 0.3, -0.17, 0.17, 16)
    cylinder(m, "x", (0.0, 0.0, 0.0), 0.12, 0.12, -0.215, 0.215, 8)
    for s in (1, -1):
        for i in range(6):
            t = 2 * math.pi * i / 6
            y, z = 0.19 * math.sin(t), 0.19 * math.cos(t)
            x0, x1 = xspan(s, 0.165, 0.195)
            box(m, (x0, y - 0.022, z - 0.022), (x1, y + 0.022, z + 0.022))
    return m


# --- the trailer: drawn in the frame of the trailer's body (origin 2.25 m above the ground) ------
#
# Deck 2.5 x 0.5 x 10 centred on the origin; wheels of radius 0.5 at y = -1.75, x = +-1.0,
# z = -3.0 and -4.1; landing legs at z = 1.8; the kingpin at (0, -0.25, 3.8).

TRAILER_ABOUT = """
Origin: the trailer body's centre, 2.25 m above the ground (ground at y = -2.25). Front is +z.
"""


@model
def trailer_box(m=None):
    m = Model("trailer_box", "Trailer box: the closed body on the deck, front corners taken off;\n"
              "painted in the trailer's colour." + TRAILER_ABOUT)
    prism(m, "y", [(-1.25, -5.0), (1.25, -5.0), (1.25, 4.78), (1.13, 4.9), (-1.13, 4.9), (-1.25, 4.78)], 0.25, 2.55)
    return m


@model
def trailer_trim(m=None):
    m = Model("trailer_trim", "Trailer trim in bare metal: side and roof rails, the rear door frame,\n"
              "the door seam and the locking bars." + TRAILER_ABOUT)

    def side(s):
        x0, x1 = xspan(s, 1.25, 1.29)
        box(m, (x0, 0.22, -5.0), (x1, 0.42, 4.76))      # bottom rail
        box(m, (x0, 2.42, -5.0), (x1, 2.58, 4.76))      # roof rail
        x0, x1 = xspan(s, 1.08, 1.29)
        box(m, (x0, 0.22, -5.07), (x1, 2.58, -5.0))     # rear door post
        for x in (0.32, 0.78):
            x0, x1 = xspan(s, x - 0.025, x + 0.025)
            box(m, (x0, 0.4, -5.045), (x1, 2.4, -5.0))  # locking bar
    both_sides(side)
    box(m, (-1.08, 2.4, -5.07), (1.08, 2.58, -5.0))     # header
    box(m, (-1.08, 0.22, -5.07), (1.08, 0.36, -5.0))    # sill
    box(m, (-0.02, 0.36, -5.03), (0.02, 2.4, -5.0))     # door seam
    return m


@model
def trailer_chassis(m=None):
    m = Model("trailer_chassis", "Trailer chassis: the deck, main rails, axle hangers and beams,\n"
              "mudguards, side and rear under-run guards, the kingpin plate and its pin." + TRAILER_ABOUT)
    box(m, (-1.25, -0.24, -5.0), (1.25, 0.25, 5.0))     # deck, as its collider
    box(m, (-0.95, -0.27, 2.9), (0.95, -0.24, 4.9))     # kingpin plate
    cylinder(m, "y", (0.0, 0.0, 3.8), 0.07, 0.07, -0.45, -0.27, 8)  # kingpin

    def side(s):
        x0, x1 = xspan(s, 0.4, 0.55)
        box(m, (x0, -0.62, -4.85), (x1, -0.24, 4.4))    # main rail
        for z in (-3.0, -4.1):
            x0, x1 = xspan(s, 0.55, 0.72)
            box(m, (x0, -1.55, z - 0.12), (x1, -0.62, z + 0.12))  # hanger
        x0, x1 = xspan(s, 0.74, 1.28)
        box(m, (x0, -1.16, -4.75), (x1, -1.1, -2.35))   # mudguard
        box(m, (x0, -1.62, -4.8), (x1, -1.16, -4.75))   # flap
        x0, x1 = xspan(s, 1.16, 1.22)
        for y in (-0.95, -0.55):
            box(m, (x0, y - 0.05, -2.3), (x1, y + 0.05, 1.45))  # side guard rails
        for z in (-1.6, -0.1, 1.2):
            box(m, (x0, -1.0, z - 0.04), (x1, -0.24, z + 0.04))
        x0, x1 = xspan(s, 0.3, 0.42)
        box(m, (x0, -1.52, -4.95), (x1, -0.62, -4.85))  # rear guard support
    both_sides(side)
    for z in (-3.0, -4.1):
        box(m, (-0.82, -1.83, z - 0.07), (0.82, -1.67, z + 0.07))  # axle beam
    for z in (-2.0, 0.0, 2.0):
        box(m, (-0.4, -0.56, z - 0.06), (0.4, -0.3, z + 0.06))
    box(m, (-1.1, -1.55, -5.0), (1.1, -1.35, -4.85))   # rear under-run bar
    return m


@model
def trailer_lights(m=None):
    m = Model("trailer_lights", "Trailer tail lights on the back of the deck; red emission." + TRAILER_ABOUT)

    def side(s):
        x0, x1 = xspan(s, 0.78, 1.16)
        box(m, (x0, -0.2, -5.03), (x1, -0.02, -5.0))
    both_sides(side)
    return m


@model
def trailer_coupling(m=None):
    m = Model("trailer_coupling", "Trailer coupling parts in plain sight: the kingpin with its collar\n"
              "under the front of the deck, the connector panel on the front wall with the red and\n"
              "yellow air couplings and the electric socket, and the landing legs' cross brace and\n"
              "crank handle; painted from the palette picture." + TRAILER_ABOUT)
    scenery.flat_paint(m, "metal")
    cylinder(m, "y", (0.0, 0.0, 3.8), 0.11, 0.11, -0.34, -0.27, 10)   # collar
    cylinder(m, "y", (0.0, 0.0, 3.8), 0.075, 0.075, -0.52, -0.34, 10)  # pin
    box(m, (-0.45, 0.45, 4.9), (0.45, 0.95, 4.93))                      # connector panel
    for x, colour in ((-0.28, "sign_red"), (0.0, "dark"), (0.28, "yellow")):
        scenery.flat_paint(m, colour)
        cylinder(m, "z", (x, 0.7, 0.0), 0.07, 0.07, 4.93, 5.04, 8)
    scenery.flat_paint(m, "metal")
    box(m, (-0.85, -1.3, 1.77), (0.85, -1.24, 1.83))                   # cross brace between the legs
    box(m, (1.0, -0.7, 1.78), (1.28, -0.66, 1.82))                      # crank handle
    box(m, (1.24, -0.82, 1.78), (1.28, -0.66, 1.82))
    m.paint = None
    return m


@model
def trailer_leg(m=None):
    m = Model("trailer_leg", "Trailer landing leg: outer tube, inner leg, foot and crank box.\n"
              "Origin: the leg object's point, 0.15 m above the ground (the foot stands on y = -0.15);\n"
              "the tube reaches up to the deck at y = 1.85.")
    box(m, (-0.075, 0.3, -0.075), (0.075, 1.85, 0.075))
    box(m, (-0.05, -0.09, -0.05), (0.05, 0.3, 0.05))
    box(m, (-0.2, -0.15, -0.15), (0.2, -0.09, 0.15))
    box(m, (-0.12, 1.35, -0.11), (0.12, 1.58, 0.11))
    return m


# --- props on the ground: origin at the foot, on the ground (y = 0) ---------------------------

@model
def traffic_cone(m=None):
    m = Model("traffic_cone", "Traffic cone, 0.75 tall on a 0.46 square base; orange.\n"
              "Origin: the middle of the base, on the ground.")
    prism(m, "y", [(-0.23, -0.17), (-0.17, -0.23), (0.17, -0.23), (0.23, -0.17),
                   (0.23, 0.17), (0.17, 0.23), (-0.17, 0.23), (-0.23, 0.17)], 0.0, 0.045)
    cylinder(m, "y", (0.0, 0.0, 0.0), 0.17, 0.035, 0.045, 0.75, 12, smooth=True)
    return m


def cone_radius(y):
    return 0.17 + (0.035 - 0.17) * (y - 0.045) / (0.75 - 0.045)


@model
def cone_band(m=None):
    m = Model("cone_band", "Traffic cone's two reflective bands, just proud of the cone; white.\n"
              "Origin: as traffic_cone.")
    for y0, y1 in ((0.3, 0.42), (0.52, 0.6)):
        cylinder(m, "y", (0.0, 0.0, 0.0), cone_radius(y0) + 0.006, cone_radius(y1) + 0.006, y0, y1, 12, smooth=True)
    return m


POLE_Y = 1.12
POLE_STRIPES = [0.22, 1.0, 1.8, 2.6, 3.4, 4.2, 5.0, 5.8, 6.45]


@model
def barrier_post(m=None):
    m = Model("barrier_post", "Barrier gate post: base plate, column and the motor housing the pole\n"
              "turns in, its pivot at (0, %.2f, 0).\n"
              "Origin: the middle of the base, on the ground." % POLE_Y)
    box(m, (-0.26, 0.0, -0.26), (0.26, 0.06, 0.26))
    box(m, (-0.13, 0.06, -0.13), (0.13, 0.9, 0.13))
    box(m, (-0.22, 0.9, -0.22), (0.22, 1.32, 0.22))
    hexahedron(m, [(-0.22, 1.32, -0.22), (0.22, 1.32, -0.22), (0.22, 1.32, 0.22), (-0.22, 1.32, 0.22)],
               [(-0.16, 1.38, -0.16), (0.16, 1.38, -0.16), (0.16, 1.38, 0.16), (-0.16, 1.38, 0.16)])
    return m


def pole_pieces(m, which):
    for i in range(len(POLE_STRIPES) - 1):
        if i % 2 == which:
            cylinder(m, "x", (0.0, 0.0, 0.0), 0.07, 0.07, POLE_STRIPES[i], POLE_STRIPES[i + 1], 8)


POLE_ABOUT = """
Origin: the pivot in the post's housing; the pole reaches 6.45 m along +x, 0.14 thick.
"""


@model
def barrier_pole_red(m=None):
    m = Model("barrier_pole_red", "Barrier pole, red stripes (the first from the post) and the\n"
              "counterweight behind the pivot." + POLE_ABOUT)
    pole_pieces(m, 0)
    cylinder(m, "x", (0.0, 0.0, 0.0), 0.05, 0.05, -0.55, 0.22, 8)
    box(m, (-0.75, -0.13, -0.1), (-0.45, 0.13, 0.1))
    return m


@model
def barrier_pole_white(m=None):
    m = Model("barrier_pole_white", "Barrier pole, white stripes between the red ones." + POLE_ABOUT)
    pole_pieces(m, 1)
    return m


@model
def barrier_rest(m=None):
    m = Model("barrier_rest", "Barrier pole rest: a post with a fork the lowered pole lies in.\n"
              "Origin: the middle of its foot, on the ground; the fork's floor is %.2f high." % (POLE_Y - 0.07))
    box(m, (-0.16, 0.0, -0.16), (0.16, 0.05, 0.16))
    box(m, (-0.06, 0.05, -0.06), (0.06, POLE_Y - 0.07, 0.06))
    box(m, (-0.08, POLE_Y - 0.11, -0.14), (0.08, POLE_Y - 0.07, 0.14))
    for s in (1, -1):
        z0, z1 = xspan(s, 0.09, 0.14)
        box(m, (-0.08, POLE_Y - 0.07, z0), (0.08, POLE_Y + 0.1, z1))
    return m


@model
def jersey_wall(m=None):
    m = Model("jersey_wall", "Jersey wall segment: a concrete barrier 2 long (z), 0.6 wide at the\n"
              "foot, 0.81 high, with the kerb, the shallow lower slope and the steep upper face.\n"
              "Origin: the middle of its foot, on the ground.")
    lower = [(-0.3, 0.0), (0.3, 0.0), (0.3, 0.08), (0.15, 0.3), (-0.15, 0.3), (-0.3, 0.08)]
    upper = [(-0.15, 0.3), (0.15, 0.3), (0.09, 0.81), (-0.09, 0.81)]
    prism(m, "z", lower, -1.0, 1.0)
    prism(m, "z", upper, -1.0, 1.0)
    return m


@model
def lamp_post(m=None):
    m = Model("lamp_post", "Lamp post: plinth, tapering pole 6 high and the arm reaching 1.4 along\n"
              "+z to the lamp head. Origin: the middle of the plinth, on the ground.")
    cylinder(m, "y", (0.0, 0.0, 0.0), 0.22, 0.2, 0.0, 0.5, 8)
    cylinder(m, "y", (0.0, 0.0, 0.0), 0.09, 0.065, 0.5, 6.0, 8)
    cylinder(m, "y", (0.0, 0.0, 0.0), 0.08, 0.0, 6.0, 6.12, 8)
    prism(m, "x", [(0.0, 5.82), (1.2, 5.86), (1.2, 5.94), (0.0, 5.96)], -0.035, 0.035)
    return m


@model
def lamp_head(m=None):
    m = Model("lamp_head", "Lamp head: the housing at the end of the lamp post's arm.\n"
              "Origin: as lamp_post.")
    hexahedron(m, [(-0.2, 5.76, 1.08), (0.2, 5.76, 1.08), (0.2, 5.76, 1.72), (-0.2, 5.76, 1.72)],
               [(-0.14, 5.97, 1.12), (0.14, 5.97, 1.12), (0.14, 5.97, 1.64), (-0.14, 5.97, 1.64)])
    return m


@model
def lamp_glow(m=None):
    m = Model("lamp_glow", "Lamp glow: the lit panel under the lamp head; unlit with emission.\n"
              "Origin: as lamp_post.")
    box(m, (-0.15, 5.735, 1.13), (0.15, 5.76, 1.67))
    return m


# --- parked vehicles: origin on the ground under the middle, front towards +z -----------------

CAR_ABOUT = """
Parked car, 4.4 long, 1.84 wide over the wheels, 1.45 high.
Origin: on the ground under the car's middle; front towards +z.
"""
CAR_LOWER = [(-2.15, 0.28), (2.1, 0.28), (2.18, 0.62), (2.05, 0.82), (0.95, 0.92), (-1.3, 0.92),
             (-2.05, 0.88), (-2.18, 0.6)]
CAR_HALF = 0.88
CAR_CABIN = [(1.0, 0.9), (0.25, 1.43), (-0.85, 1.43), (-1.42, 0.9)]  # (z, y), bottom front first
CAR_CABIN_HALF = (0.82, 0.7)  # half width at the bottom and at the roof


def cabin_point(zy, side, halves, y_lo, y_hi):
    z, y = zy
    t = (y - y_lo) / (y_hi - y_lo)
    return (side * (halves[0] + (halves[1] - halves[0]) * t), y, z)


def cabin(m, profile, halves):
    y_lo, y_hi = profile[0][1], profile[1][1]
    right = [cabin_point(p, 1, halves, y_lo, y_hi) for p in profile]
    left = [cabin_point(p, -1, halves, y_lo, y_hi) for p in profile]
    faces = [right, left]
    for i in range(len(profile)):
        j = (i + 1) % len(profile)
        faces.append([right[i], right[j], left[j], left[i]])
    m.solid(faces)


def glass_on(m, profile, halves, a, b, inset_t, inset_x):
    """A pane on the cabin face from profile point a to b, inset along it and from the sides."""
    y_lo, y_hi = profile[0][1], profile[1][1]
    pa, pb = profile[a], profile[b]

    def along(t):
        return (pa[0] + (pb[0] - pa[0]) * t, pa[1] + (pb[1] - pa[1]) * t)

    quad = []
    for t, s in ((inset_t, 1), (inset_t, -1), (1 - inset_t, -1), (1 - inset_t, 1)):
        x, y, z = cabin_point(along(t), s, halves, y_lo, y_hi)
        quad.append((x - s * inset_x, y, z))
    n = (0.0, pb[0] - pa[0], -(pb[1] - pa[1]))
    mid = ((pa[0] + pb[0]) / 2, (pa[1] + pb[1]) / 2)
    centre = (sum(p[0] for p in profile) / len(profile), sum(p[1] for p in profile) / len(profile))
    if n[1] * (mid[1] - centre[1]) + n[2] * (mid[0] - centre[0]) < 0:
        n = (0.0, -n[1], -n[2])
    pane(m, quad, n)


def side_glass(m, profile, halves, windows):
    """Side windows: (z, y) quads lying on the cabin's sloping sides."""
    y_lo, y_hi = profile[0][1], profile[1][1]
    slope = (halves[1] - halves[0]) / (y_hi - y_lo)
    for s in (1, -1):
        for quad in windows:
            pts = [cabin_point(p, s, halves, y_lo, y_hi) for p in quad]
            pane(m, pts, (s * 1.0, -s * slope, 0.0))


@model
def car_body(m=None):
    m = Model("car_body", "Car body: lower body with bonnet and boot, and the cabin; painted." + CAR_ABOUT)
    prism(m, "x", CAR_LOWER, -CAR_HALF, CAR_HALF)
    cabin(m, CAR_CABIN, CAR_CABIN_HALF)
    return m


@model
def car_glass(m=None):
    m = Model("car_glass", "Car windows: windscreen, rear window and two side windows a side." + CAR_ABOUT)
    glass_on(m, CAR_CABIN, CAR_CABIN_HALF, 0, 1, 0.08, 0.07)
    glass_on(m, CAR_CABIN, CAR_CABIN_HALF, 2, 3, 0.1, 0.08)
    side_glass(m, CAR_CABIN, CAR_CABIN_HALF, [
        [(0.05, 0.97), (0.82, 0.97), (0.3, 1.36), (0.05, 1.36)],
        [(-1.22, 0.97), (-0.07, 0.97), (-0.07, 1.36), (-0.78, 1.36)],
    ])
    return m


def parked_wheels(m, half_x, width, radius, axles):
    for z in axles:
        for s in (1, -1):
            x0, x1 = xspan(s, half_x - width / 2, half_x + width / 2)
            cylinder(m, "x", (0.0, radius, z), radius, radius, x0, x1, 12)


def hubcaps(m, half_x, width, radius, axles):
    for z in axles:
        for s in (1, -1):
            x0, x1 = xspan(s, half_x + width / 2, half_x + width / 2 + 0.012)
            cylinder(m, "x", (0.0, radius, z), radius * 0.55, radius * 0.55, x0, x1, 8)


CAR_WHEELS = (0.82, 0.2, 0.31, (1.3, -1.3))


@model
def car_wheels(m=None):
    m = Model("car_wheels", "Car wheels: four tyres standing out of the body sides." + CAR_ABOUT)
    parked_wheels(m, *CAR_WHEELS)
    return m


@model
def car_trim(m=None):
    m = Model("car_trim", "Car trim: bumpers, hubcaps, door mirrors and the side strips." + CAR_ABOUT)
    box(m, (-0.86, 0.3, 2.08), (0.86, 0.46, 2.2))
    box(m, (-0.86, 0.3, -2.2), (0.86, 0.46, -2.1))
    hubcaps(m, *CAR_WHEELS)
    for s in (1, -1):
        x0, x1 = xspan(s, 0.8, 0.98)
        box(m, (x0, 0.95, 0.78), (x1, 1.06, 0.88))
        x0, x1 = xspan(s, 0.88, 0.9)
        box(m, (x0, 0.55, -0.95), (x1, 0.6, 0.95))
    return m


def lamps_on_slope(m, a, b, xs, t0, t1, forward):
    (za, ya), (zb, yb) = a, b

    def along(t):
        return (za + (zb - za) * t, ya + (yb - ya) * t)

    (z0, y0), (z1, y1) = along(t0), along(t1)
    n = (0.0, zb - za, -(yb - ya))
    if n[2] * forward < 0:
        n = (0.0, -n[1], -n[2])
    for s in (1, -1):
        x0, x1 = xspan(s, xs[0], xs[1])
        pane(m, [(x0, y0, z0), (x1, y0, z0), (x1, y1, z1), (x0, y1, z1)], n, gap=0.003, thick=0.02)


@model
def car_lamps(m=None):
    m = Model("car_lamps", "Car headlights on the front slope." + CAR_ABOUT)
    lamps_on_slope(m, CAR_LOWER[2], CAR_LOWER[3], (0.5, 0.8), 0.15, 0.85, 1)
    return m


@model
def car_taillights(m=None):
    m = Model("car_taillights", "Car tail lights on the rear slope." + CAR_ABOUT)
    lamps_on_slope(m, CAR_LOWER[6], CAR_LOWER[7], (0.5, 0.82), 0.15, 0.85, -1)
    return m


VAN_ABOUT = """
Parked van, 5.0 long, 2.06 wide over the wheels, 2.08 high.
Origin: on the ground under the van's middle; front towards +z.
"""
VAN_LOWER = [(-2.5, 0.32), (2.42, 0.32), (2.5, 0.7), (2.42, 0.95), (1.85, 1.12), (-2.5, 1.12)]
VAN_UPPER = [(-2.5, 1.12), (1.85, 1.12), (1.2, 2.0), (1.0, 2.08), (-2.45, 2.08), (-2.5, 2.0)]
VAN_HALF = 0.975
VAN_WHEELS = (0.92, 0.22, 0.35, (1.65, -1.65))


@model
def van_body(m=None):
    m = Model("van_body", "Van body: the lower body with its short bonnet and the tall box above;\n"
              "painted." + VAN_ABOUT)
    prism(m, "x", VAN_LOWER, -VAN_HALF, VAN_HALF)
    prism(m, "x", VAN_UPPER, -VAN_HALF, VAN_HALF)
    return m


@model
def van_glass(m=None):
    m = Model("van_glass", "Van windows: windscreen and the cab's door windows." + VAN_ABOUT)
    (za, ya), (zb, yb) = VAN_UPPER[1], VAN_UPPER[2]

    def along(t):
        return (za + (zb - za) * t, ya + (yb - ya) * t)

    (z0, y0), (z1, y1) = along(0.1), along(0.9)
    n = (0.0, zb - za, -(yb - ya))
    if n[2] < 0:
        n = (0.0, -n[1], -n[2])
    pane(m, [(-0.86, y0, z0), (0.86, y0, z0), (0.86, y1, z1), (-0.86, y1, z1)], n)
    for s in (1, -1):
        x0, x1 = xspan(s, VAN_HALF + 0.004, VAN_HALF + 0.022)
        prism(m, "x", [(0.55, 1.22), (1.7, 1.22), (1.2, 1.9), (0.55, 1.9)], x0, x1)
    return m


@model
def van_wheels(m=None):
    m = Model("van_wheels", "Van wheels: four tyres." + VAN_ABOUT)
    parked_wheels(m, *VAN_WHEELS)
    return m


@model
def van_trim(m=None):
    m = Model("van_trim", "Van trim: bumpers, hubcaps, mirrors, the rub strips and the rear door\n"
              "handles." + VAN_ABOUT)
    box(m, (-0.99, 0.32, 2.38), (0.99, 0.52, 2.52))
    box(m, (-0.99, 0.32, -2.56), (0.99, 0.5, -2.46))
    hubcaps(m, *VAN_WHEELS)
    for s in (1, -1):
        x0, x1 = xspan(s, 0.9, 1.12)
        box(m, (x0, 1.22, 1.55), (x1, 1.45, 1.64))
        x0, x1 = xspan(s, VAN_HALF, VAN_HALF + 0.025)
        box(m, (x0, 0.62, -2.3), (x1, 0.74, 2.3))
    box(m, (-0.02, 0.4, -2.52), (0.02, 2.0, -2.5))   # rear door seam
    box(m, (0.06, 1.05, -2.53), (0.2, 1.1, -2.5))    # handle
    return m


@model
def van_lamps(m=None):
    m = Model("van_lamps", "Van headlights on the front slope." + VAN_ABOUT)
    lamps_on_slope(m, VAN_LOWER[2], VAN_LOWER[3], (0.55, 0.9), 0.12, 0.88, 1)
    return m


@model
def van_taillights(m=None):
    m = Model("van_taillights", "Van tail lights, tall, at the back corners." + VAN_ABOUT)
    for s in (1, -1):
        x0, x1 = xspan(s, 0.74, 0.94)
        box(m, (x0, 0.85, -2.525), (x1, 1.5, -2.5))
    return m


scenery.register(model)


def main(words):
    os.makedirs(OUT, exist_ok=True)
    if not words:
        scenery.write_pictures()
    wanted = [n for n in MODELS if not words or any(w in n for w in words)]
    for name in wanted:
        m = MODELS[name]()
        path = os.path.join(OUT, name + ".model")
        with open(path, "w") as f:
            f.write(m.text())
        print("%-20s %4d positions %4d faces" % (name, len(m.positions), len(m.faces)))


if __name__ == "__main__":
    main(sys.argv[1:])
