"""Cuts of the interaction domain at a given Fz, against the directions' own
curves and against an exact outline.

A cut walks the grid of the domain's points: along each direction's path, and
between neighbouring directions at the same step. Unless the points of every
direction lie at matching places of their curves, those cross steps meet the
plane of the cut deep inside the domain and the outline dips in. Sections
reinforced on one face show it: the directions that put their bars on the
compressed side differ most from the others.

Laws are the defaults (N, mm, compression negative): parabola-rectangle
concrete C20/25, bilinear steel B450C.
"""

import math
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

# Three points a piece are exact up to degree 5: the stress is of degree 2 in
# y, the chord width of degree 1, and My takes the chord's x squared.
GAUSS = ((-math.sqrt(0.6), 5.0 / 9.0), (0.0, 8.0 / 9.0), (math.sqrt(0.6), 5.0 / 9.0))


class Section(NamedTuple):
    nodes: tuple  # (x, y), ids from 1
    triangles: tuple  # node ids
    bars: tuple  # (x, y, radius)
    area: float  # of the concrete, worked out by hand
    centre: tuple  # barycentre of the concrete, by hand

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
}

# Shares of Fz min where the domain is cut.
LEVELS = (0.0, 0.3, 0.5, 0.75, 0.9)


def f32(value):
    """The single-precision value nearest to a double: the cut's precision."""
    return struct.unpack("f", struct.pack("f", value))[0]


def domain(name, levels=()):
    """The points of the section's domain and its cuts at the given shares of
    Fz min, as plain numbers: the modeller is gone once they are read, so a
    failing check holds no native object."""
    section = SECTIONS[name]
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
    fz_min = m.domainBounding()[0]
    cuts = {}
    for level in levels:
        fz = f32(level * fz_min)
        values = list(m.intersectAtXDir(fz))
        # the centre, the outline, the outline's first point again; as (Mx, My)
        triples = [tuple(values[k + 1:k + 3]) for k in range(0, len(values), 3)]
        assert len(triples) > 4 and triples[-1] == triples[1]
        cuts[level] = fz, triples[0], triples[1:-1]
    del m
    return points, cuts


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


# --- the tests ---------------------------------------------------------------

@pytest.mark.parametrize("level", LEVELS, ids=["%g Fz min" % v for v in LEVELS])
@pytest.mark.parametrize("name", list(SECTIONS))
def test_cut_follows_the_crossings_of_the_directions_own_paths(name, level):
    points, cuts = domain(name, [level])
    fz, centre, cut = cuts[level]
    # Each direction's own crossing of the plane lies on the domain, but for
    # the bend of its curve over one step: the cut passes through those
    # points and may bulge out between them, never dip in. Measured along
    # rays from the cut's centre, as a share of the polygon's radius there.
    inside, _, angle = inside_share(cut, own_crossings(points, fz), centre)
    assert inside <= 0.01, "the cut dips %.1f%% inside the directions' crossings at %.0f degrees" % (
        100 * inside, angle)


@pytest.mark.parametrize("name, level", [("one-face", 0.75), ("one-face", 0.3), ("tee", 0.75), ("both-faces", 0.75)])
def test_cut_lies_on_the_exact_outline(name, level):
    _, cuts = domain(name, [level])
    fz, centre, cut = cuts[level]
    # The grid's points lie on the domain; between them the cut takes chords
    # of a convex surface, a little inside it, never outside but for rounding.
    inside, outside, angle = inside_share(cut, exact_outline(SECTIONS[name], fz), centre)
    assert inside <= 0.01, "the cut lies %.1f%% inside the exact outline at %.0f degrees" % (100 * inside, angle)
    assert outside >= -0.002, "the cut lies %.2f%% outside the exact outline" % (-100 * outside)


@pytest.mark.parametrize("strain", [ESU, -0.001, EC2, ECU])
@pytest.mark.parametrize("name", list(SECTIONS))
def test_exact_forces_of_a_uniform_strain(name, strain):
    # Uniform strain: every fibre on one value of its law, the concrete
    # without moment about its own barycentre, the moments the bars' alone
    # whatever the turn.
    section = SECTIONS[name]
    bars = section.bar_areas
    gx, gy = section.centre
    steel = steel_stress(strain)
    fz = concrete_stress(strain) * section.area + steel * sum(a for _, _, a in bars)
    mx = steel * sum(a * (y - gy) for _, y, a in bars)
    my = steel * sum(a * (x - gx) for x, _, a in bars)
    scale = FYD * sum(a * math.hypot(x - gx, y - gy) for x, y, a in bars)
    for theta in (0.0, 37.0, 90.0, 200.0, 315.0):
        got = TurnedSection(section, theta).forces((strain, 0.0))
        assert got[0] == pytest.approx(fz, rel=1e-12, abs=1e-9)
        assert got[1] == pytest.approx(mx, abs=1e-12 * scale)
        assert got[2] == pytest.approx(my, abs=1e-12 * scale)


@pytest.mark.parametrize("name", list(SECTIONS))
def test_exact_curves_pass_through_the_points_of_the_domain(name):
    # Each point of the domain is the integral of one plane of its
    # direction's path, wherever along it the point lies: the exact plane of
    # the same Fz has the same moments.
    (fz, mx, my), _ = domain(name)
    scale = max(map(abs, mx + my))
    for i in range(0, DIRECTIONS, 16):
        turned = TurnedSection(SECTIONS[name], i * 90.0 / DEGREE_DIVISION)
        for k in range(i * STEPS, (i + 1) * STEPS, 4):
            got = turned.at_fz(fz[k])
            assert got[1] == pytest.approx(mx[k], abs=1e-9 * scale), (i, k - i * STEPS)
            assert got[2] == pytest.approx(my[k], abs=1e-9 * scale), (i, k - i * STEPS)
