"""Cuts of the interaction domain at a given Fz, Mx or My, against the
directions' own curves and against an exact outline, and where the points of
the directions lie along their curves.

A cut walks the grid of the domain's points: along each direction's path, and
between neighbouring directions at the same step. Unless the points of every
direction lie at matching places of their curves, those cross steps meet the
plane of the cut deep inside the domain and the outline dips in. Sections
reinforced on one face show it: the directions that put their bars on the
compressed side differ most from the others. Matching places need one scale
for the length of every direction's curve: measured in its own, each
direction would spread its points in its own way.

Laws are the defaults (N, mm, compression negative): parabola-rectangle
concrete C20/25, bilinear steel B450C.
"""

import functools
import math
import random
import struct
from typing import NamedTuple

import numpy as np
import pytest

import velbomodeler

FCD = 0.85 * -20.0 / 1.5
EC2, ECU = -0.002, -0.0035
FYD, ES, ESU = 450.0 / 1.15, 210000.0, 0.01

DEGREE_DIVISION, RATIO_DIVISION = 36, 100
DIRECTIONS = 4 * DEGREE_DIVISION  # the 360 degree copy of the first left out
STEPS = RATIO_DIVISION + 1

FZ, MX, MY = 0, 1, 2
CUTS = ("intersectAtXDir", "intersectAtYDir", "intersectAtZDir")  # at Fz, Mx, My
FREE = {FZ: (MX, MY), MX: (FZ, MY), MY: (FZ, MX)}  # the components an outline runs in

# Three points a piece are exact up to degree 5: the stress is of degree 2 in
# y, the chord width of degree 1, and My takes the chord's x squared.
GAUSS = ((-math.sqrt(0.6), 5.0 / 9.0), (0.0, 8.0 / 9.0), (math.sqrt(0.6), 5.0 / 9.0))


class Section(NamedTuple):
    nodes: tuple  # (x, y), ids from 1
    triangles: tuple  # node ids
    bars: tuple  # (x, y, radius)
    area: float  # of the concrete, worked out by hand
    centre: tuple  # barycentre of the concrete, by hand
    drawn: str = ""  # what a generated section was drawn as

    @property
    def triangle_points(self):
        return [[self.nodes[n - 1] for n in t] for t in self.triangles]

    @property
    def bar_areas(self):
        return [(x, y, math.pi * r * r) for x, y, r in self.bars]


BEAM_NODES = ((0.0, 0.0), (300.0, 0.0), (300.0, 500.0), (0.0, 500.0))
BEAM_TRIANGLES = ((1, 2, 3), (1, 3, 4))
ROW = (50.0, 150.0, 250.0)

# A 600 x 120 flange over a 250 x 480 web.
TEE_NODES = ((0.0, 0.0), (600.0, 0.0), (600.0, 120.0), (425.0, 120.0), (175.0, 120.0), (0.0, 120.0),
             (425.0, 600.0), (175.0, 600.0), (425.0, 360.0), (175.0, 360.0))
TEE_TRIANGLES = ((1, 2, 4), (2, 3, 4), (1, 4, 5), (1, 5, 6), (5, 4, 9), (5, 9, 10), (10, 9, 7), (10, 7, 8))
TEE_AREA = 600.0 * 120.0 + 250.0 * 480.0

# A 950 x 160 flange over a 180 x 680 web.
WIDE_TEE_NODES = ((0.0, 0.0), (950.0, 0.0), (950.0, 160.0), (565.0, 160.0), (385.0, 160.0), (0.0, 160.0),
                  (565.0, 840.0), (385.0, 840.0))
WIDE_TEE_TRIANGLES = ((1, 2, 4), (2, 3, 4), (1, 4, 5), (1, 5, 6), (5, 4, 7), (5, 7, 8))
WIDE_TEE_AREA = 950.0 * 160.0 + 180.0 * 680.0

SECTIONS = {
    # 300 x 500 with three bars of diameter 20 near the bottom face only.
    "one-face": Section(BEAM_NODES, BEAM_TRIANGLES, tuple((x, 450.0, 10.0) for x in ROW),
                        300.0 * 500.0, (150.0, 250.0)),
    # The tee with its bars in the flange only.
    "tee": Section(TEE_NODES, TEE_TRIANGLES, ((60.0, 40.0, 10.0), (300.0, 40.0, 10.0), (540.0, 40.0, 10.0)),
                   TEE_AREA, (300.0, (600.0 * 120.0 * 60.0 + 250.0 * 480.0 * 360.0) / TEE_AREA)),
    # The same beam with three more bars near its top face.
    "both-faces": Section(BEAM_NODES, BEAM_TRIANGLES, tuple((x, y, 10.0) for y in (50.0, 450.0) for x in ROW),
                          300.0 * 500.0, (150.0, 250.0)),
    # The wide tee with two bars of radius 5 in the top corners of its
    # flange, 7 under its top face and 7 in from its sides: all its steel at
    # one face, far from the web, the directions' curves far apart in shape
    # (cut at 0.9 of its largest Mx, among others).
    "wide-tee": Section(WIDE_TEE_NODES, WIDE_TEE_TRIANGLES, ((7.0, 7.0, 5.0), (943.0, 7.0, 5.0)), WIDE_TEE_AREA,
                        (475.0, (950.0 * 160.0 * 80.0 + 180.0 * 680.0 * 500.0) / WIDE_TEE_AREA)),
}


def concrete_of(nodes, triangles):
    """The area and the barycentre of the triangles."""
    area = sx = sy = 0.0
    for t in triangles:
        (xa, ya), (xb, yb), (xc, yc) = (nodes[n - 1] for n in t)
        a = abs((xb - xa) * (yc - ya) - (xc - xa) * (yb - ya)) / 2.0
        area += a
        sx += a * (xa + xb + xc) / 3.0
        sy += a * (ya + yb + yc) / 3.0
    return area, (sx / area, sy / area)


def ordinary_section(rng):
    """An ordinary section drawn from the generator: a rectangle, a T (a
    flange on top of a centred web) or an L (the web at one end of the
    flange), with a row of 1 to 12 bars at the bottom face, the top face or
    both, sometimes a second row inside the first. In mm, the top at y = 0."""
    nodes, triangles = [], []

    def node(point):
        if point not in nodes:
            nodes.append(point)
        return nodes.index(point) + 1

    def add(*points):
        triangles.append(tuple(node(p) for p in points))

    shape = rng.choice(("rectangle", "T", "L"))
    if shape == "rectangle":
        web_left, web_width, height = 0.0, rng.uniform(200.0, 1000.0), rng.uniform(200.0, 1000.0)
        flange_width = web_width
        add((0.0, 0.0), (web_width, 0.0), (web_width, height))
        add((0.0, 0.0), (web_width, height), (0.0, height))
        drawn = "rectangle %.0f x %.0f" % (web_width, height)
    else:
        web_width, web_height = rng.uniform(150.0, 400.0), rng.uniform(200.0, 900.0)
        flange_width, flange_depth = rng.uniform(max(400.0, web_width + 100.0), 1200.0), rng.uniform(80.0, 250.0)
        height = flange_depth + web_height
        side = "centred" if shape == "T" else rng.choice(("left", "right"))
        web_left = {"centred": (flange_width - web_width) / 2.0, "left": 0.0, "right": flange_width - web_width}[side]
        web_right = web_left + web_width
        # The flange as a fan about its top left corner, the web below it.
        add((0.0, 0.0), (flange_width, 0.0), (web_right, flange_depth))
        if web_right < flange_width:
            add((flange_width, 0.0), (flange_width, flange_depth), (web_right, flange_depth))
        add((0.0, 0.0), (web_right, flange_depth), (web_left, flange_depth))
        if web_left > 0.0:
            add((0.0, 0.0), (web_left, flange_depth), (0.0, flange_depth))
        add((web_right, flange_depth), (web_right, height), (web_left, height))
        add((web_right, flange_depth), (web_left, height), (web_left, flange_depth))
        drawn = "%s flange %.0f x %.0f, web %.0f x %.0f %s" % (
            shape, flange_width, flange_depth, web_width, web_height, side)
    cover = rng.uniform(25.0, 60.0)
    bars = []

    def rows(left, right, face, inward, where):
        radius = rng.uniform(5.0, 16.0)
        inset = cover + radius
        width = right - left - 2.0 * inset
        count = max(1, min(rng.randint(1, 12), 1 + int(width / (3.0 * radius))))

        def row(n, r, y):
            bars.extend(((left + right) / 2.0 if n == 1 else left + inset + width * k / (n - 1), y, r)
                        for k in range(n))

        y = face + inward * inset
        row(count, radius, y)
        text = ", %d bars of radius %.0f at the %s" % (count, radius, where)
        if rng.random() < 0.3:
            second = rng.uniform(5.0, radius)
            n = rng.randint(1, count)
            row(n, second, y + inward * (radius + second + rng.uniform(20.0, 40.0)))
            text += " and %d of radius %.0f inside them" % (n, second)
        return text

    faces = rng.choice(("bottom", "top", "both"))
    if faces != "top":
        drawn += rows(web_left, web_left + web_width, height, -1.0, "bottom")
    if faces != "bottom":
        drawn += rows(0.0, flange_width, 0.0, 1.0, "top")
    drawn += ", cover %.0f" % cover
    area, centre = concrete_of(nodes, triangles)
    return Section(tuple(nodes), tuple(triangles), tuple(bars), area, centre, drawn)


# Ordinary sections, the same on every run.
_draw = random.Random(36100)
ORDINARY = {"ordinary-%d" % k: ordinary_section(_draw) for k in range(8)}
ALL_SECTIONS = {**SECTIONS, **ORDINARY}

# Shares of Fz min where the domain is cut.
LEVELS = (0.0, 0.3, 0.5, 0.75, 0.9)


def f32(value):
    """The single-precision value nearest to a double: the cut's precision."""
    return struct.unpack("f", struct.pack("f", value))[0]


def domain(name, cuts=()):
    """The points of the section's domain and its cuts, as plain numbers: the
    modeller is gone once they are read, so a failing check holds no native
    object. A cut (component, share, end) is at the share of the smallest
    (end 0) or the largest (end 1) value of the component (FZ, MX or MY) in
    the domain; it gives the value, the centre and the outline, both in the
    two components the outline runs in."""
    section = ALL_SECTIONS[name]
    m = velbomodeler.VelboModeler()
    assert m.addSection(1)
    for node, (x, y) in enumerate(section.nodes, start=1):
        assert m.addNode(node, x, y)
    for triangle, vertices in enumerate(section.triangles, start=1):
        assert m.addTriangle(triangle, *vertices)
    for circle, (x, y, r) in enumerate(section.bars, start=1):
        node = len(section.nodes) + circle
        assert m.addNode(node, x, y)
        assert m.addCircle(circle, node, r)
    assert m.buildDomain(DEGREE_DIVISION, RATIO_DIVISION, False)
    points = tuple(list(q()) for q in (m.fzVector, m.mxVector, m.myVector))
    assert len(points[0]) == (DIRECTIONS + 1) * STEPS
    bounds = m.domainBounding()
    outlines = {}
    for cut in cuts:
        component, share, end = cut
        value = f32(share * bounds[2 * component + end])
        values = list(getattr(m, CUTS[component])(value))
        # the centre, the outline, the outline's first point again
        a, b = FREE[component]
        pairs = [(values[k + a], values[k + b]) for k in range(0, len(values), 3)]
        assert len(pairs) > 4 and pairs[-1] == pairs[1]
        outlines[cut] = value, pairs[0], pairs[1:-1]
    del m
    return points, outlines


def grid(points):
    """The domain's points as an array: a row of (Fz, Mx, My) a direction, the
    360 degree copy of the first included."""
    return np.asarray(points, dtype=float).T.reshape(DIRECTIONS + 1, STEPS, 3)


@functools.lru_cache(maxsize=None)
def points_of(name):
    """The points of the section's domain as grid gives them, built once for
    all the tests that cut nothing."""
    points = grid(domain(name)[0])
    points.setflags(write=False)
    return points


# --- the exact outline -------------------------------------------------------

def concrete_stress(strain):
    if strain >= 0.0:
        return 0.0
    if strain <= EC2:
        return FCD
    r = strain / EC2
    return FCD * (2.0 * r - r * r)


def steel_stress(strain):
    return max(-FYD, min(FYD, ES * strain))


def chord(triangle, y):
    """The x of the left and right ends of the triangle's chord at y."""
    xs = [xa + (xb - xa) * (y - ya) / (yb - ya)
          for (xa, ya), (xb, yb) in zip(triangle, triangle[1:] + triangle[:1])
          if ya != yb and min(ya, yb) <= y <= max(ya, yb)]
    return min(xs), max(xs)


class TurnedSection:
    """The section turned counter-clockwise by theta degrees about the
    barycentre of its concrete, with its ultimate strain planes."""

    def __init__(self, section, theta):
        self.cos, self.sin = math.cos(math.radians(theta)), math.sin(math.radians(theta))
        self.gx, self.gy = section.centre

        def turn(x, y):
            dx, dy = x - self.gx, y - self.gy
            return self.gx + dx * self.cos - dy * self.sin, self.gy + dx * self.sin + dy * self.cos

        self.triangles = [[turn(*p) for p in t] for t in section.triangle_points]
        self.bars = [turn(x, y) + (a,) for x, y, a in section.bar_areas]
        ys = [y for t in self.triangles for _, y in t]
        self.top, self.height = min(ys), max(ys) - min(ys)
        self.depth = max(y for _, y, _ in self.bars) - self.top  # of the lowest bar

    def plane(self, u):
        """(strain at the top, strain slope down) along the path: u from 0 to 1
        the rebar pivot, 1 to 2 the top-fibre pivot, 2 to 3 the interior pivot."""
        d, h = self.depth, self.height
        if u <= 1.0:
            top = ESU + (ECU - ESU) * u
            return top, (ESU - top) / d
        if u <= 2.0:
            # the bar strain down to the one that leaves the bottom of the concrete unstrained
            bar = ESU + (ECU * (1.0 - d / h) - ESU) * (u - 1.0)
            return ECU, (bar - ECU) / d
        # planes through EC2 at the pivot depth, the bottom strain from 0 to EC2
        pivot = h * (ECU - EC2) / ECU
        slope = (EC2 * (u - 2.0) - EC2) / (h - pivot)
        return EC2 - slope * pivot, slope

    def forces(self, plane):
        """(Fz, Mx, My) of the plane, the moments about the barycentre in the
        section's own frame."""
        top, slope = plane
        strain = lambda y: top + slope * (y - self.top)
        # Between these levels and the vertices every piece has one law piece.
        breaks = [self.top + (limit - top) / slope for limit in (0.0, EC2)] if slope else []
        fz = mx = my = 0.0
        for t in self.triangles:
            low, high = min(y for _, y in t), max(y for _, y in t)
            levels = sorted({y for _, y in t} | {b for b in breaks if low < b < high})
            for ya, yb in zip(levels, levels[1:]):
                half, mid = (yb - ya) / 2.0, (ya + yb) / 2.0
                for u, w in GAUSS:
                    y = mid + half * u
                    xl, xr = chord(t, y)
                    s = concrete_stress(strain(y)) * w * half
                    fz += s * (xr - xl)
                    mx += s * (xr - xl) * (y - self.gy)
                    my += s * ((xr * xr - xl * xl) / 2.0 - self.gx * (xr - xl))
        for x, y, a in self.bars:
            f = steel_stress(strain(y)) * a
            fz += f
            mx += f * (y - self.gy)
            my += f * (x - self.gx)
        return fz, self.cos * mx - self.sin * my, self.sin * mx + self.cos * my

    def at_fz(self, value):
        """The forces of the plane of the path where Fz = value: Fz never rises
        along the path, so regula falsi (Illinois) within the stage holding it."""
        ends = [self.forces(self.plane(u))[0] for u in (0.0, 1.0, 2.0, 3.0)]
        if value >= ends[0]:
            return self.forces(self.plane(0.0))
        if value <= ends[3]:
            return self.forces(self.plane(3.0))
        tolerance = 1e-12 * (ends[0] - ends[3])
        stage = next(s for s in range(3) if ends[s] >= value >= ends[s + 1])
        a, b = float(stage), stage + 1.0
        fa, fb = ends[stage] - value, ends[stage + 1] - value
        u, side = a, 0
        for _ in range(200):
            u = (a * fb - b * fa) / (fb - fa) if fb != fa else (a + b) / 2.0
            f = self.forces(self.plane(u))[0] - value
            if abs(f) <= tolerance or b - a < 1e-15:
                break
            if (f > 0.0) == (fa > 0.0):
                a, fa = u, f
                if side == -1:
                    fb /= 2.0
                side = -1
            else:
                b, fb = u, f
                if side == 1:
                    fa /= 2.0
                side = 1
        result = self.forces(self.plane(u))
        assert abs(result[0] - value) <= 1e-9 * (ends[0] - ends[3])
        return result


def exact_outline(section, fz, directions=360):
    return [TurnedSection(section, 360.0 * k / directions).at_fz(fz)[1:] for k in range(directions)]


# --- the radial measure ------------------------------------------------------

def radii(outline, centre, angles):
    """The distance from the centre to the closed outline along each polar
    angle: the farthest crossing of the ray."""
    p = np.asarray(outline, dtype=float) - np.asarray(centre, dtype=float)
    e = np.roll(p, -1, axis=0) - p
    d = np.stack([np.cos(angles), np.sin(angles)], axis=1)
    # centre + r d = p + s e for each ray and edge
    det = (d[:, None, 1] * e[None, :, 0] - d[:, None, 0] * e[None, :, 1])
    with np.errstate(divide="ignore", invalid="ignore"):
        r = (p[None, :, 1] * e[None, :, 0] - p[None, :, 0] * e[None, :, 1]) / det
        s = (d[:, None, 0] * p[None, :, 1] - d[:, None, 1] * p[None, :, 0]) / det
    hit = np.isfinite(r) & (r > 0.0) & (s >= -1e-9) & (s <= 1.0 + 1e-9)
    result = np.where(hit, r, -np.inf).max(axis=1)
    assert np.all(np.isfinite(result)), "the centre of the cut lies outside an outline"
    return result


def inside_share(cut, reference, centre):
    """How far the cut lies inside the reference outline, as a share of the
    reference's radius about the cut's centre, at every polar angle of a
    vertex of either: 1 - r_cut / r_ref, negative where the cut lies outside.
    Gives the largest and the smallest share with the angle of the largest."""
    angles = np.concatenate([np.arctan2(np.asarray(o)[:, 1] - centre[1], np.asarray(o)[:, 0] - centre[0])
                             for o in (cut, reference)])
    share = 1.0 - radii(cut, centre, angles) / radii(reference, centre, angles)
    k = int(np.argmax(share))
    return share[k], share.min(), math.degrees(angles[k])


def own_crossings(points, fz):
    """Where each direction's own path crosses Fz = fz, its steps taken as straight."""
    f, x, y = points
    ring = []
    for i in range(DIRECTIONS):
        k = next(k for k in range(i * STEPS, (i + 1) * STEPS - 1) if f[k] >= fz >= f[k + 1] and f[k] > f[k + 1])
        t = (f[k] - fz) / (f[k] - f[k + 1])
        ring.append((x[k] + t * (x[k + 1] - x[k]), y[k] + t * (y[k + 1] - y[k])))
    return ring


def crossings(points, component, value):
    """Where the directions' own paths cross the plane of the component at
    the value, their steps taken as straight, in the two components the
    outline runs in: at a moment a path may cross it twice or more, or not
    at all. With the points that lie on it. points: as grid gives them."""
    path = points[:DIRECTIONS]
    off = path[:, :, component] - value
    before, after = off[:, :-1], off[:, 1:]
    across = before * after < 0.0
    t = np.where(across, before / np.where(across, before - after, 1.0), 0.0)
    steps = path[:, :-1] + t[..., None] * (path[:, 1:] - path[:, :-1])
    found = np.concatenate([steps[across | (before == 0.0)], path[:, -1][off[:, -1] == 0.0]])
    return found[:, list(FREE[component])]


def dent_share(cut, polygon, centre):
    """How deep the cut dips inside the polygon. Along each ray from the
    centre through a vertex of either, where the cut comes nearer to the
    centre than the polygon: the distance from the cut's point on the ray to
    the polygon's outline, as a share of the polygon's radius on the ray.
    Where the outline faces the centre that is the share inside_share gives;
    where it runs along the ray (at a pinch of the surface, where many
    directions cross at nearly one point, or where the outline folds round
    the centre) a cut point a hair beside the polygon's edge lies far inside
    it along the ray, but no deeper than that hair. Gives the largest share
    and its angle."""
    cut, polygon, centre = (np.asarray(v, dtype=float) for v in (cut, polygon, centre))
    angles = np.concatenate([np.arctan2(o[:, 1] - centre[1], o[:, 0] - centre[0]) for o in (cut, polygon)])
    near, far = radii(cut, centre, angles), radii(polygon, centre, angles)
    inside = near < far
    if not inside.any():
        return 0.0, 0.0
    angles, near, far = angles[inside], near[inside], far[inside]
    q = centre + near[:, None] * np.stack([np.cos(angles), np.sin(angles)], axis=1)
    # the distance from each q to the nearest point of each edge
    a = polygon
    e = np.roll(polygon, -1, axis=0) - a
    length = np.maximum((e * e).sum(axis=1), np.finfo(float).tiny)
    s = np.clip(((q[:, None, :] - a[None]) * e[None]).sum(axis=2) / length[None], 0.0, 1.0)
    gap = np.sqrt(((q[:, None, :] - a[None] - s[..., None] * e[None]) ** 2).sum(axis=2)).min(axis=1)
    share = gap / far
    k = int(np.argmax(share))
    return share[k], math.degrees(angles[k])


class Places:
    """Where each point of the domain lies along its direction's curve, as
    the share of the length of the direction's steps up to it, in steps of
    an even spacing: Fz over its range in the domain, both moments over a
    scale. points: as grid gives them."""

    def __init__(self, points):
        fz = points[:, :, 0]
        step = np.diff(points / np.array([fz.max() - fz.min(), 1.0, 1.0]), axis=1) ** 2
        self.fz, self.moments = step[:, :, 0], step[:, :, 1] + step[:, :, 2]
        moments = points[:, :, 1:]
        self.range = (moments.max(axis=(0, 1)) - moments.min(axis=(0, 1))).max()

    def at(self, moment_scale):
        length = np.cumsum(np.sqrt(self.fz + self.moments / moment_scale ** 2), axis=1)
        return np.concatenate([np.zeros((len(length), 1)), RATIO_DIVISION * length / length[:, -1:]], axis=1)

    def off_even(self, moment_scale):
        """How far the farthest point lies from its even place, in steps."""
        return np.abs(self.at(moment_scale) - np.arange(STEPS)).max()

    def evenest_moment_scale(self):
        """The moment scale in which the points lie nearest to even steps of
        their directions' curves, one scale for every direction: sought from
        1/10 to 10 times the larger of the moments' ranges."""
        off = lambda x: self.off_even(self.range * math.exp(x))
        tried = np.linspace(math.log(0.1), math.log(10.0), 17)
        k = int(np.argmin([off(x) for x in tried]))
        low, high = tried[max(k - 1, 0)], tried[min(k + 1, len(tried) - 1)]
        golden = (math.sqrt(5.0) - 1.0) / 2.0
        for _ in range(16):
            a, b = high - golden * (high - low), low + golden * (high - low)
            if off(a) < off(b):
                high = b
            else:
                low = a
        return self.range * math.exp((low + high) / 2.0)


# --- the tests ---------------------------------------------------------------

@pytest.mark.parametrize("level", LEVELS, ids=["%g Fz min" % v for v in LEVELS])
@pytest.mark.parametrize("name", list(SECTIONS))
def test_cut_follows_the_crossings_of_the_directions_own_paths(name, level):
    points, cuts = domain(name, [(FZ, level, 0)])
    fz, centre, cut = cuts[FZ, level, 0]
    # Each direction's own crossing of the plane lies on the domain, but for
    # the bend of its curve over one step: the cut passes through those
    # points and may bulge out between them, never dip in. Measured along
    # rays from the cut's centre, as a share of the polygon's radius there.
    inside, _, angle = inside_share(cut, own_crossings(points, fz), centre)
    assert inside <= 0.01, "the cut dips %.1f%% inside the directions' crossings at %.0f degrees" % (
        100 * inside, angle)


# Shares of the smallest and of the largest Mx and My where the domain is
# cut. The named sections are cut from near one end of each range to near
# the other. Drawn sections only in the middle of the range: near its ends
# the plane of some of them runs along a direction's curve for steps on end,
# where the outline between two crossings is the chord of neighbouring
# directions 2.5 degrees apart (an L reinforced on one face, at 0.9 of its
# My, folds round the centre of its cut besides).
MOMENT_LEVELS = {"named": (0.1, 0.3, 0.5, 0.7, 0.9), "drawn": (0.25, 0.5, 0.75)}


@pytest.mark.parametrize("name", list(ALL_SECTIONS))
def test_cuts_at_a_moment_follow_the_crossings_of_the_directions_own_paths(name):
    levels = MOMENT_LEVELS["named" if name in SECTIONS else "drawn"]
    wanted = [(component, level, end) for component in (MX, MY) for end in (0, 1) for level in levels]
    points, cuts = domain(name, wanted)
    points = grid(points)
    # Fz over its range, the moments over the larger of theirs.
    low, high = points.min(axis=(0, 1)), points.max(axis=(0, 1))
    scale = {FZ: high[FZ] - low[FZ], MX: max(high[1:] - low[1:])}
    scale[MY] = scale[MX]
    dents = []
    for cut, (value, centre, outline) in cuts.items():
        # As at Fz, but a path may cross a moment's plane twice or not at
        # all: the polygon of all the crossings by their angle about the
        # cut's centre. Where many directions cross at nearly one point,
        # that order runs back and forth and rays graze the polygon's edges:
        # the depth is the cut point's distance from the polygon there.
        unit = np.array([scale[c] for c in FREE[cut[0]]])
        ring = crossings(points, cut[0], value) / unit
        centre = np.asarray(centre) / unit
        ring = ring[np.argsort(np.arctan2(ring[:, 1] - centre[1], ring[:, 0] - centre[0]))]
        depth, angle = dent_share(np.asarray(outline) / unit, ring, centre)
        dents.append((depth, cut, angle))
    worst = [d for d in dents if d[0] > 0.0075]
    assert not worst, "%s: the cut dips inside the directions' crossings by %s" % (
        ALL_SECTIONS[name].drawn or name, "; ".join(
            "%.2f%% at %.0f degrees, %s = %g %s" % (100 * d, a, ("Fz", "Mx", "My")[c], level, ("min", "max")[end])
            for d, (c, level, end), a in worst))


@pytest.mark.parametrize("name", list(ALL_SECTIONS))
def test_point_j_of_every_direction_lies_at_the_same_place_of_its_curve(name):
    # The points of a direction lie at even steps of its curve's length,
    # every direction measured in one scale: in that scale the points lie
    # within a fraction of a step of their even places, measured along the
    # straight steps between them, and point j of neighbouring directions
    # lie at matching places. Whatever the scale: the test seeks the one
    # that evens them best.
    places = Places(points_of(name))
    scale = places.evenest_moment_scale()
    drawn = ALL_SECTIONS[name].drawn or name
    off = places.off_even(scale)
    assert off <= 1.0, "%s: in the evenest common scale a point lies %.2f steps from its even place" % (drawn, off)
    at = places.at(scale)
    apart = np.abs(np.diff(at, axis=0))
    i, j = np.unravel_index(int(np.argmax(apart)), apart.shape)
    assert apart[i, j] <= 1.0, "%s: point %d of directions %d and %d lie %.2f steps apart" % (
        drawn, j, i, i + 1, apart[i, j])


@pytest.mark.parametrize("name, level", [("one-face", 0.75), ("one-face", 0.3), ("tee", 0.75), ("both-faces", 0.75)])
def test_cut_lies_on_the_exact_outline(name, level):
    _, cuts = domain(name, [(FZ, level, 0)])
    fz, centre, cut = cuts[FZ, level, 0]
    # The grid's points lie on the domain; between them the cut takes chords
    # of a convex surface, a little inside it, never outside but for rounding.
    inside, outside, angle = inside_share(cut, exact_outline(SECTIONS[name], fz), centre)
    assert inside <= 0.01, "the cut lies %.1f%% inside the exact outline at %.0f degrees" % (100 * inside, angle)
    assert outside >= -0.002, "the cut lies %.2f%% outside the exact outline" % (-100 * outside)


# Uniform strains, and the point of every direction that has them: uniform
# tension first, uniform compression (at ec2) last. Between them no point is
# uniform; there the independent integrator alone is checked.
UNIFORM_STRAINS = ((ESU, 0), (-0.001, None), (EC2, RATIO_DIVISION), (ECU, None))


@pytest.mark.parametrize("name", list(ALL_SECTIONS))
def test_exact_forces_of_a_uniform_strain(name):
    # Uniform strain: every fibre on one value of its law, the concrete
    # without moment about its own barycentre, the moments the bars' alone
    # whatever the turn. The domain's first and last points, turned back to
    # the section's frame, are the same in every direction.
    section = ALL_SECTIONS[name]
    bars = section.bar_areas
    gx, gy = section.centre
    scale = FYD * sum(a * math.hypot(x - gx, y - gy) for x, y, a in bars)
    points = points_of(name)
    for strain, step in UNIFORM_STRAINS:
        steel = steel_stress(strain)
        want = (concrete_stress(strain) * section.area + steel * sum(a for _, _, a in bars),
                steel * sum(a * (y - gy) for _, y, a in bars),
                steel * sum(a * (x - gx) for x, _, a in bars))
        tolerance = (pytest.approx(want[0], rel=1e-12, abs=1e-9),
                     pytest.approx(want[1], abs=1e-12 * scale), pytest.approx(want[2], abs=1e-12 * scale))
        for theta in (0.0, 37.0, 90.0, 200.0, 315.0):
            assert TurnedSection(section, theta).forces((strain, 0.0)) == tolerance, (strain, theta)
        if step is not None:
            for i in range(DIRECTIONS + 1):
                assert tuple(points[i, step]) == tolerance, (strain, "direction %d" % i)


@pytest.mark.parametrize("name", list(SECTIONS))
def test_exact_curves_pass_through_the_points_of_the_domain(name):
    # Each point of the domain is the integral of one plane of its
    # direction's path, wherever along it the point lies: the exact plane of
    # the same Fz has the same moments.
    points = points_of(name)
    scale = np.abs(points[:, :, 1:]).max()
    for i in range(0, DIRECTIONS, 16):
        turned = TurnedSection(SECTIONS[name], i * 90.0 / DEGREE_DIVISION)
        for j in range(0, STEPS, 4):
            fz, mx, my = points[i, j]
            got = turned.at_fz(fz)
            assert got[1] == pytest.approx(mx, abs=1e-9 * scale), (i, j)
            assert got[2] == pytest.approx(my, abs=1e-9 * scale), (i, j)
