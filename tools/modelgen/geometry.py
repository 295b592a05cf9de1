"""Building blocks for the game's low-poly models, written out in the "zbmodel 1" text format.

Every piece is a closed shell. A face is given with a hint, a direction pointing out of the
solid; the writer turns the corner order so that the face's own normal (the right-hand rule on
the corners, which is what the game's loader uses) agrees with the hint. Faces are checked to be
flat and convex before they are written, so a mistake in a model stops the script instead of
drawing a hole in the game.

Units are metres; y is up. Vehicles face +z; the world is left-handed, so +x is a vehicle's
right-hand side.
"""

import math

EPS = 1e-6


def add(a, b):
    return (a[0] + b[0], a[1] + b[1], a[2] + b[2])


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def mul(a, s):
    return (a[0] * s, a[1] * s, a[2] * s)


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def length(a):
    return math.sqrt(dot(a, a))


def unit(a):
    n = length(a)
    return (a[0] / n, a[1] / n, a[2] / n) if n > EPS else (0.0, 0.0, 0.0)


def centroid(points):
    s = (0.0, 0.0, 0.0)
    for p in points:
        s = add(s, p)
    return mul(s, 1.0 / len(points))


def newell(points):
    n = [0.0, 0.0, 0.0]
    for i, a in enumerate(points):
        b = points[(i + 1) % len(points)]
        n[0] += (a[1] - b[1]) * (a[2] + b[2])
        n[1] += (a[2] - b[2]) * (a[0] + b[0])
        n[2] += (a[0] - b[0]) * (a[1] + b[1])
    return tuple(n)


def fmt(v):
    s = "%.4f" % v
    s = s.rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


class Model:
    """One model file: positions and faces, with optional smooth normals and texture coordinates
    per corner.

    `paint`, when set to a (u, v) point, gives every face made after it that texture coordinate
    at all its corners: a model drawn with the palette picture then takes each piece's colour
    from one swatch, so a whole place of many colours is one mesh and one draw. It may also be a
    function of the face's outward unit normal that gives the point, to pick a shade by the way
    the face turns."""

    def __init__(self, name, about):
        self.name = name
        self.about = about
        self.positions = []
        self.position_ids = {}
        self.normals = []
        self.normal_ids = {}
        self.uvs = []
        self.uv_ids = {}
        self.faces = []
        self.paint = None

    def _uv(self, t):
        key = (round(t[0], 4) + 0.0, round(t[1], 4) + 0.0)
        if key not in self.uv_ids:
            self.uvs.append(key)
            self.uv_ids[key] = len(self.uvs)
        return self.uv_ids[key]

    def _position(self, p):
        key = tuple(round(c, 4) + 0.0 for c in p)
        if key not in self.position_ids:
            self.positions.append(key)
            self.position_ids[key] = len(self.positions)
        return self.position_ids[key]

    def _normal(self, n):
        key = tuple(round(c, 4) + 0.0 for c in unit(n))
        if key not in self.normal_ids:
            self.normals.append(key)
            self.normal_ids[key] = len(self.normals)
        return self.normal_ids[key]

    def face(self, points, hint, normals=None, uvs=None):
        points = [tuple(float(c) for c in p) for p in points]
        if len(points) < 3:
            raise ValueError("%s: a face needs three corners" % self.name)
        n = newell(points)
        if length(n) < EPS:
            raise ValueError("%s: degenerate face %s" % (self.name, points))
        if dot(n, hint) < 0:
            points.reverse()
            if normals:
                normals = list(reversed(normals))
            if uvs:
                uvs = list(reversed(uvs))
            n = mul(n, -1)
        if dot(unit(n), unit(hint)) < 0.05:
            raise ValueError("%s: face %s stands edge-on to its outside %s" % (self.name, points, hint))
        nu = unit(n)
        c = centroid(points)
        for p in points:
            if abs(dot(sub(p, c), nu)) > 2e-3:
                raise ValueError("%s: face %s is not flat" % (self.name, points))
        for i in range(len(points)):
            a, b, d = points[i], points[(i + 1) % len(points)], points[(i + 2) % len(points)]
            if dot(cross(sub(b, a), sub(d, b)), nu) < -EPS:
                raise ValueError("%s: face %s is not convex" % (self.name, points))
        if uvs is None and self.paint is not None:
            uvs = [self.paint(nu) if callable(self.paint) else self.paint] * len(points)
        ids = [self._position(p) for p in points]
        nids = [self._normal(m) for m in normals] if normals else None
        tids = [self._uv(t) for t in uvs] if uvs else None
        self.faces.append((ids, nids, tids))

    def solid(self, faces):
        """A convex solid from its faces: each face's outside points away from the middle."""
        pts = [p for f in faces for p in f]
        middle = centroid(list({tuple(round(c, 6) for c in p) for p in pts}))
        for f in faces:
            self.face(f, sub(centroid(f), middle))

    def text(self):
        out = ["zbmodel 1"]
        out += ["# " + line if line else "#" for line in self.about.strip().splitlines()]
        for p in self.positions:
            out.append("position %s %s %s" % tuple(fmt(c) for c in p))
        for n in self.normals:
            out.append("normal %s %s %s" % tuple(fmt(c) for c in n))
        for t in self.uvs:
            out.append("uv %s %s" % tuple(fmt(c) for c in t))
        for ids, nids, tids in self.faces:
            corners = []
            for k, p in enumerate(ids):
                t = str(tids[k]) if tids else ""
                n = str(nids[k]) if nids else ""
                corners.append(str(p) + ("/" + t + ("/" + n if n else "") if t else ("//" + n if n else "")))
            out.append("face " + " ".join(corners))
        return "\n".join(out) + "\n"


# --- convex pieces --------------------------------------------------------------------------

def box(m, lo, hi):
    x0, y0, z0 = lo
    x1, y1, z1 = hi
    c = [(x, y, z) for x in (x0, x1) for y in (y0, y1) for z in (z0, z1)]
    # corner index: x*4 + y*2 + z
    quads = [(0, 1, 3, 2), (4, 5, 7, 6), (0, 1, 5, 4), (2, 3, 7, 6), (0, 2, 6, 4), (1, 3, 7, 5)]
    m.solid([[c[i] for i in q] for q in quads])


def hexahedron(m, bottom, top):
    """Two quads (same corner order) joined into a convex solid."""
    faces = [list(bottom), list(top)]
    for i in range(4):
        j = (i + 1) % 4
        faces.append([bottom[i], bottom[j], top[j], top[i]])
    m.solid(faces)


def prism(m, axis, profile, lo, hi):
    """A convex 2D profile swept along an axis between lo and hi.

    axis "x": profile points are (z, y); "y": (x, z); "z": (x, y)."""

    def at(p, a):
        if axis == "x":
            return (a, p[1], p[0])
        if axis == "y":
            return (p[0], a, p[1])
        return (p[0], p[1], a)

    bottom = [at(p, lo) for p in profile]
    top = [at(p, hi) for p in profile]
    faces = [bottom, top]
    n = len(profile)
    for i in range(n):
        j = (i + 1) % n
        faces.append([bottom[i], bottom[j], top[j], top[i]])
    m.solid(faces)


def _axis_frame(axis):
    # the axis, then two directions across it
    if axis == "x":
        return (1, 0, 0), (0, 0, 1), (0, 1, 0)
    if axis == "y":
        return (0, 1, 0), (1, 0, 0), (0, 0, 1)
    return (0, 0, 1), (1, 0, 0), (0, 1, 0)


def ring_points(axis, centre, r, along, sides, turn=0.0):
    a, u, v = _axis_frame(axis)
    pts = []
    for i in range(sides):
        t = turn + 2 * math.pi * i / sides
        d = add(mul(u, math.cos(t)), mul(v, math.sin(t)))
        pts.append(add(add(centre, mul(a, along)), mul(d, r)))
    return pts


def cylinder(m, axis, centre, r0, r1, a0, a1, sides, turn=None, smooth=False):
    """A frustum along an axis through `centre`, radius r0 at a0 and r1 at a1 (r1 may be 0)."""
    if turn is None:
        turn = math.pi / sides
    a, u, v = _axis_frame(axis)
    bottom = ring_points(axis, centre, r0, a0, sides, turn)
    top = ring_points(axis, centre, r1, a1, sides, turn)
    hin = mul(a, 1 if a1 > a0 else -1)
    m.face(bottom, mul(hin, -1))
    if r1 > EPS:
        m.face(top, hin)
    slope = (r0 - r1) / (a1 - a0)
    for i in range(sides):
        j = (i + 1) % sides
        quad = [bottom[i], bottom[j], top[j], top[i]] if r1 > EPS else [bottom[i], bottom[j], top[i]]
        out = sub(centroid(quad), add(centre, mul(a, dot(sub(centroid(quad), centre), a))))
        normals = None
        if smooth:
            def radial(p, along):
                d = sub(p, add(centre, mul(a, along)))
                return add(unit(d), mul(a, slope))
            if r1 > EPS:
                normals = [radial(bottom[i], a0), radial(bottom[j], a0), radial(top[j], a1), radial(top[i], a1)]
            else:
                tip = add(unit(sub(centroid([bottom[i], bottom[j]]), add(centre, mul(a, a0)))), mul(a, slope))
                normals = [radial(bottom[i], a0), radial(bottom[j], a0), tip]
        m.face(quad, out, normals)


def pane(m, quad, outward, gap=0.006, thick=0.02):
    """A thin plate lying on a surface: `quad` on the surface, raised along `outward`."""
    n = unit(outward)
    inner = [add(p, mul(n, gap)) for p in quad]
    outer = [add(p, mul(n, gap + thick)) for p in quad]
    hexahedron(m, inner, outer)


def arch(m, axis_centre, r_in, r_out, x0, x1, a_from, a_to, pieces):
    """A mudguard: an arc of blocks around a wheel axis along x, angles in degrees from +z up."""
    cz, cy = axis_centre
    for i in range(pieces):
        t0 = math.radians(a_from + (a_to - a_from) * i / pieces)
        t1 = math.radians(a_from + (a_to - a_from) * (i + 1) / pieces)

        def pt(r, t, x):
            return (x, cy + r * math.sin(t), cz + r * math.cos(t))

        bottom = [pt(r_in, t0, x0), pt(r_out, t0, x0), pt(r_out, t1, x0), pt(r_in, t1, x0)]
        top = [pt(r_in, t0, x1), pt(r_out, t0, x1), pt(r_out, t1, x1), pt(r_in, t1, x1)]
        hexahedron(m, bottom, top)


def revolve_x(m, section, sides, centre=(0.0, 0.0, 0.0)):
    """A closed ring around the x axis from a convex cross-section of (x, r) points."""
    cx, cy, cz = centre
    mid = centroid([(x, r, 0.0) for x, r in section])
    n = len(section)
    for j in range(n):
        (xa, ra), (xb, rb) = section[j], section[(j + 1) % n]
        # outside of this edge in the (x, r) plane, away from the section's middle
        ex, er = xb - xa, rb - ra
        nx, nr = er, -ex
        if (nx * ((xa + xb) / 2 - mid[0]) + nr * ((ra + rb) / 2 - mid[1])) < 0:
            nx, nr = -nx, -nr
        for i in range(sides):
            t0 = 2 * math.pi * i / sides
            t1 = 2 * math.pi * (i + 1) / sides
            tm = (t0 + t1) / 2

            def pt(x, r, t):
                return (cx + x, cy + r * math.sin(t), cz + r * math.cos(t))

            quad = [pt(xa, ra, t0), pt(xb, rb, t0), pt(xb, rb, t1), pt(xa, ra, t1)]
            if ra < EPS:
                quad = [pt(xa, ra, t0), pt(xb, rb, t0), pt(xb, rb, t1)]
            elif rb < EPS:
                quad = [pt(xa, ra, t0), pt(xb, rb, t0), pt(xa, ra, t1)]
            hint = (nx, nr * math.sin(tm), nr * math.cos(tm))
            m.face(quad, hint)


def mirror_x(points):
    return [(-p[0], p[1], p[2]) for p in points]


# --- rounded and bevelled shapes ------------------------------------------------------------

def _line_meet(p, d, q, e):
    """Where the 2D lines p + s d and q + t e cross."""
    det = d[0] * e[1] - d[1] * e[0]
    s = ((q[0] - p[0]) * e[1] - (q[1] - p[1]) * e[0]) / det
    return (p[0] + d[0] * s, p[1] + d[1] * s)


def _winding(profile):
    a = 0.0
    for i, p in enumerate(profile):
        q = profile[(i + 1) % len(profile)]
        a += p[0] * q[1] - q[0] * p[1]
    return 1.0 if a > 0 else -1.0


def inset(profile, d):
    """A convex 2D polygon with every edge moved d inwards (the corners follow)."""
    w = _winding(profile)
    n = len(profile)
    lines = []
    for i in range(n):
        a, b = profile[i], profile[(i + 1) % n]
        e = (b[0] - a[0], b[1] - a[1])
        ln = math.hypot(e[0], e[1])
        inward = (-e[1] * w / ln, e[0] * w / ln)
        lines.append(((a[0] + inward[0] * d, a[1] + inward[1] * d), e))
    return [_line_meet(*lines[i - 1], *lines[i]) for i in range(n)]


def rounded(profile, radii, steps=3):
    """A convex 2D polygon with its corners rounded: radii[i] (0 keeps corner i sharp) is how far
    along each edge the round starts, in `steps` straight pieces."""
    out = []
    n = len(profile)
    for i in range(n):
        r = radii[i] if isinstance(radii, (list, tuple)) else radii
        p, a, b = profile[i], profile[i - 1], profile[(i + 1) % n]
        if r <= 0:
            out.append(p)
            continue

        def toward(q):
            d = (q[0] - p[0], q[1] - p[1])
            ln = math.hypot(d[0], d[1])
            t = min(r, ln * 0.5) / ln
            return (p[0] + d[0] * t, p[1] + d[1] * t)

        s, e = toward(a), toward(b)
        for k in range(steps + 1):
            t = k / steps
            # a quadratic curve from s to e bent towards the corner
            out.append(((1 - t) ** 2 * s[0] + 2 * (1 - t) * t * p[0] + t * t * e[0],
                        (1 - t) ** 2 * s[1] + 2 * (1 - t) * t * p[1] + t * t * e[1]))
    # Two rounds that meet half-way along an edge share their end point.
    kept = []
    for p in out:
        if not kept or math.hypot(p[0] - kept[-1][0], p[1] - kept[-1][1]) > 1e-4:
            kept.append(p)
    if math.hypot(kept[0][0] - kept[-1][0], kept[0][1] - kept[-1][1]) <= 1e-4:
        kept.pop()
    return kept


def bevelled_prism_x(m, profile, half, bevel):
    """A convex (z, y) profile swept across x from -half to half with every edge of its two side
    faces cut off by `bevel`: the sides are the profile inset by bevel, joined to the full profile
    bevel in from each side."""
    side = inset(profile, bevel)

    def at(p, x):
        return (x, p[1], p[0])

    n = len(profile)
    faces = [[at(p, -half) for p in side], [at(p, half) for p in side]]
    for i in range(n):
        j = (i + 1) % n
        faces.append([at(side[i], -half), at(side[j], -half), at(profile[j], bevel - half), at(profile[i], bevel - half)])
        faces.append([at(profile[i], bevel - half), at(profile[j], bevel - half), at(profile[j], half - bevel),
                      at(profile[i], half - bevel)])
        faces.append([at(profile[i], half - bevel), at(profile[j], half - bevel), at(side[j], half), at(side[i], half)])
    m.solid(faces)
