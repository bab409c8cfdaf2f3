"""The outlines of the domain's cuts against the domain's own points.

A cut gives the points where the grid of the domain's points meets its
plane: the crossings of the segments between consecutive points of a
direction and between the points j of neighbouring directions, and the
points that lie on the plane themselves, ordered by polar angle about
their centre.

On a section that is its own mirror image (built by exact mirroring), the
directions in the plane of symmetry keep a moment of exactly 0 or of
rounding noise, and the cut through that plane is the section's N-M
diagram: every point of those directions lies on it. The other cuts that
the mirror maps onto themselves are their own mirror images. On any
section an outline runs by increasing angle about its centre and never
crosses itself.

Expectations are computed from the points of each domain, or are
geometric properties, so that they hold wherever the build places the
points.
"""

import math
import random
import struct

import numpy as np
import pytest

import velbomodeler

CUTS = ("intersectAtXDir", "intersectAtYDir", "intersectAtZDir")  # Fz, Mx, My
FREE = {0: (1, 2), 1: (0, 2), 2: (0, 1)}  # the two components an outline runs in
DIVISIONS = ((4, 12), (18, 50), (36, 100))
TOLERANCE = 1e-4  # of the outline's diameter


def f32(value):
    """The single-precision value nearest to a double: the cut's precision."""
    return struct.unpack("f", struct.pack("f", value))[0]


# --- sections ----------------------------------------------------------------
# A section: nodes (x, y) with ids from 1, triangles on them, bars (x, y,
# radius), and the moments (1 for Mx, 2 for My) that its exact mirrors turn
# over: a mirror across a vertical line turns My over, across a horizontal
# line Mx.


def snap(value):
    """On a grid of 1/1024: mirrored and moved, such coordinates stay exact."""
    return round(value * 1024.0) / 1024.0


def mirrored_fan(half, bars, axis_x, centre_y):
    """A section symmetric about x = axis_x. `half` runs round its left half
    from a point on the axis to another, every point left of the axis; the
    concrete is the fan of triangles about (axis_x, centre_y) over that half
    and its mirror image, the bars are `bars` (on the left) and theirs."""
    half = [(snap(x), snap(y)) for x, y in half]
    assert half[0][0] == axis_x and half[-1][0] == axis_x
    inner = half[1:-1]
    nodes = [(axis_x, centre_y)] + half + [(2.0 * axis_x - x, y) for x, y in inner]
    left = list(range(2, 2 + len(half)))
    right = [left[0]] + list(range(2 + len(half), 2 + len(half) + len(inner))) + [left[-1]]
    triangles = [(1, left[k], left[k + 1]) for k in range(len(left) - 1)]
    triangles += [(1, right[k + 1], right[k]) for k in range(len(right) - 1)]
    bars = [(snap(x), snap(y), r) for x, y, r in bars]
    bars += [(2.0 * axis_x - x, y, r) for x, y, r in bars]
    return {"nodes": nodes, "triangles": triangles, "bars": bars, "flips": {2}}


def polygon28():
    """A 28-gon of radius 263.374 with a vertex at the top, its left half
    fanned about its centre (300, 300) and mirrored, three bars of radius 20
    on the left, mirrored."""
    radius, cx, cy = 263.374, 300.0, 300.0
    half = []
    for k in range(15):
        angle = math.radians(90.0 + k * 360.0 / 28.0)
        x = cx if k in (0, 14) else cx + radius * math.cos(angle)
        half.append((x, cy - radius * math.sin(angle)))
    bars = [(cx - 150.0, cy - 150.0, 20.0), (cx - 200.0, cy, 20.0), (cx - 150.0, cy + 150.0, 20.0)]
    return mirrored_fan(half, bars, cx, cy)


def column():
    """A 410 x 296 column about the origin, eight triangles fanned about its
    centre, eight bars of radius 6 mirrored about both axes."""
    ring = [(-205, -148), (0, -148), (205, -148), (205, 0), (205, 148), (0, 148), (-205, 148), (-205, 0)]
    nodes = [(0.0, 0.0)] + [(float(x), float(y)) for x, y in ring]
    triangles = [(1, 2 + k, 2 + (k + 1) % 8) for k in range(8)]
    bars = [(sx * x, sy * 108.0, 6.0) for x in (165.0, 55.0) for sx in (-1, 1) for sy in (-1, 1)]
    return {"nodes": nodes, "triangles": triangles, "bars": bars, "flips": {1, 2}}


def rectangle():
    """300 x 500 with three bars of radius 10 at the top and three at the bottom."""
    nodes = [(0.0, 0.0), (300.0, 0.0), (300.0, 500.0), (0.0, 500.0)]
    bars = [(x, y, 10.0) for y in (50.0, 450.0) for x in (50.0, 150.0, 250.0)]
    return {"nodes": nodes, "triangles": [(1, 2, 3), (1, 3, 4)], "bars": bars, "flips": {1, 2}}


def turned(section, quarters):
    """The section turned by 90 degrees `quarters` times, exactly."""
    def turn(x, y):
        for _ in range(quarters):
            x, y = -y, x
        return x, y
    flips = section["flips"] if quarters % 2 == 0 else {3 - c for c in section["flips"]}
    return {"nodes": [turn(x, y) for x, y in section["nodes"]],
            "triangles": section["triangles"],
            "bars": [turn(x, y) + (r,) for x, y, r in section["bars"]],
            "flips": flips}


def random_mirrored(rng):
    """A section symmetric about a vertical line: a star-shaped left half of
    3 to 8 sides fanned about a point of the axis, 1 to 3 bars inside it."""
    axis_x, centre_y = rng.choice((0.0, 300.0, 1000.0)), rng.choice((0.0, 300.0, 1000.0))
    sides = rng.randint(3, 8)
    half = [(axis_x, centre_y - rng.uniform(150.0, 400.0))]
    for k in range(1, sides):
        angle = math.pi * (k + rng.uniform(-0.3, 0.3)) / sides
        reach = rng.uniform(150.0, 400.0)
        half.append((axis_x - max(1.0, reach * math.sin(angle)), centre_y - reach * math.cos(angle)))
    half.append((axis_x, centre_y + rng.uniform(150.0, 400.0)))
    bars = []
    for _ in range(rng.randint(1, 3)):
        k = rng.randrange(sides)
        a = rng.uniform(0.2, 0.7)
        b = rng.uniform(0.05, 0.85 - a)
        (px, py), (qx, qy) = half[k], half[k + 1]
        x = axis_x + a * (px - axis_x) + b * (qx - axis_x)
        bars.append((min(x, axis_x - 1.0), centre_y + a * (py - centre_y) + b * (qy - centre_y),
                     rng.uniform(5.0, 16.0)))
    return mirrored_fan(half, bars, axis_x, centre_y)


def random_section(rng):
    """Any section: a star-shaped polygon of 3 to 9 sides fanned about an
    inner point, 1 to 6 bars inside it."""
    cx, cy = rng.uniform(-500.0, 500.0), rng.uniform(-500.0, 500.0)
    sides = rng.randint(3, 9)
    angles = sorted(2.0 * math.pi * (k + rng.uniform(0.0, 0.8)) / sides for k in range(sides))
    ring = [(cx + r * math.cos(a), cy + r * math.sin(a))
            for a, r in ((a, rng.uniform(150.0, 400.0)) for a in angles)]
    triangles = [(1, 2 + k, 2 + (k + 1) % sides) for k in range(sides)]
    bars = []
    for _ in range(rng.randint(1, 6)):
        k = rng.randrange(sides)
        a = rng.uniform(0.2, 0.7)
        b = rng.uniform(0.05, 0.85 - a)
        (px, py), (qx, qy) = ring[k], ring[(k + 1) % sides]
        bars.append((cx + a * (px - cx) + b * (qx - cx), cy + a * (py - cy) + b * (qy - cy),
                     rng.uniform(5.0, 16.0)))
    return {"nodes": [(cx, cy)] + ring, "triangles": triangles, "bars": bars, "flips": set()}


def symmetric_sections():
    rng = random.Random(29)
    named = [("28-gon", polygon28()), ("column", column()), ("rectangle", rectangle())]
    named += [("mirrored %d" % k, random_mirrored(rng)) for k in range(4)]
    sections = []
    for name, section in named:
        sections.append((name, section))
        quarters = rng.randint(1, 3)
        sections.append(("%s turned %d" % (name, 90 * quarters), turned(section, quarters)))
    return sections


SYMMETRIC = symmetric_sections()


# --- domains and cuts --------------------------------------------------------


class Domain:
    """The points of a section's domain, in single precision as the cuts
    read them, indexed [direction, step, component] without the 360 degree
    copy of the first direction, its bounds, and its cuts at the asked
    values. Nothing native outlives the construction."""

    def __init__(self, section, divisions, values_of):
        m = velbomodeler.VelboModeler()
        assert m.addSection(1)
        for node, (x, y) in enumerate(section["nodes"], start=1):
            assert m.addNode(node, x, y)
        for triangle, vertices in enumerate(section["triangles"], start=1):
            assert m.addTriangle(triangle, *vertices)
        first = len(section["nodes"]) + 1
        for circle, (x, y, r) in enumerate(section["bars"], start=1):
            assert m.addNode(first + circle, x, y)
            assert m.addCircle(circle, first + circle, r)
        degree, ratio = divisions
        assert m.buildDomain(degree, ratio, False)
        values = np.array([list(q()) for q in (m.fzVector, m.mxVector, m.myVector)]).T
        values = values.astype(np.float32).astype(np.float64)
        self.points = values.reshape(4 * degree + 1, ratio + 1, 3)[:-1]
        self.bounds = list(m.domainBounding())
        self.cuts = {}
        for component, value in values_of(self):
            polygon = np.array(list(getattr(m, CUTS[component])(value)), dtype=np.float64).reshape(-1, 3)
            self.cuts[component, value] = polygon
        del m

    def level(self, component, share):
        low, high = self.bounds[2 * component], self.bounds[2 * component + 1]
        return f32(low + (high - low) * share)


def outline(polygon, component):
    """The centre and the ring of an outline in its two free components,
    after checking the layout: the centre, the points, the first point
    again, all at the cut value up to the rounding of the crossings."""
    assert len(polygon) >= 5
    assert (polygon[-1] == polygon[1]).all()
    value = polygon[0, component]
    assert np.abs(polygon[:, component] - value).max() <= 1e-6 * np.abs(polygon).max()
    free = list(FREE[component])
    return polygon[0, free], polygon[1:-1][:, free]


def scaled(points, ring):
    """Both in units of the ring's extent along each axis, so that forces and
    moments weigh alike; and the ring's diameter in those units."""
    low, span = ring.min(axis=0), np.ptp(ring, axis=0)
    span[span == 0.0] = 1.0
    ring = (ring - low) / span
    diameter = np.sqrt(((ring[:, None, :] - ring[None]) ** 2).sum(axis=2)).max()
    return (points - low) / span, ring, diameter


def distances_to(points, ring):
    """The distance of each point to the closed polyline through the ring."""
    start, step = ring, np.roll(ring, -1, axis=0) - ring
    length = (step * step).sum(axis=1)
    length[length == 0.0] = 1.0
    along = ((points[:, None, :] - start[None]) * step[None]).sum(axis=2) / length[None]
    foot = start[None] + np.clip(along, 0.0, 1.0)[..., None] * step[None]
    return np.sqrt(((points[:, None, :] - foot) ** 2).sum(axis=2)).min(axis=1)


def off_outline(points, ring):
    """The largest distance of the points from the outline, as a share of its diameter."""
    points, ring, diameter = scaled(points, ring)
    return distances_to(points, ring).max() / diameter


def self_crossings(ring):
    """The pairs of sides of the closed ring that cross at a point inside both."""
    low, span = ring.min(axis=0), np.ptp(ring, axis=0)
    span[span == 0.0] = 1.0
    a = (ring - low) / span
    b = np.roll(a, -1, axis=0)

    def side(p, q, r):  # [i, j]: on which side of p[i] -> q[i] lies r[j]
        return ((q[:, None, 0] - p[:, None, 0]) * (r[None, :, 1] - p[:, None, 1])
                - (q[:, None, 1] - p[:, None, 1]) * (r[None, :, 0] - p[:, None, 0]))

    first, second = side(a, b, a), side(a, b, b)
    cross = (first * second < 0.0) & (first.T * second.T < 0.0)
    return [(i, j) for i, j in zip(*np.nonzero(np.triu(cross, 2))) if (i, j) != (0, len(ring) - 1)]


def polar_angles(centre, ring):
    angles = [math.atan2(q - centre[1], p - centre[0]) for p, q in ring]
    return [a + 2.0 * math.pi if a < 0.0 else a for a in angles]


# --- symmetric sections -------------------------------------------------------


def in_plane_directions(domain, component):
    """The directions whose every point has the component 0 up to rounding noise."""
    scale = np.abs(domain.points[:, :, component]).max()
    return [d for d in range(len(domain.points))
            if np.abs(domain.points[d, :, component]).max() <= 1e-9 * scale]


@pytest.mark.parametrize("name, section", SYMMETRIC, ids=[name for name, _ in SYMMETRIC])
def test_the_directions_in_the_plane_of_symmetry_lie_on_its_cut(name, section):
    for divisions in DIVISIONS:
        domain = Domain(section, divisions, lambda d: [(c, 0.0) for c in section["flips"]])
        quarter = divisions[0]
        for component in section["flips"]:
            # The mirror across a vertical line keeps the directions at 0 and
            # 180 degrees, across a horizontal one those at 90 and 270.
            directions = in_plane_directions(domain, component)
            kept = (0, 2 * quarter) if component == 2 else (quarter, 3 * quarter)
            assert set(kept) <= set(directions), (divisions, directions)
            _, ring = outline(domain.cuts[component, 0.0], component)
            points = domain.points[directions][:, :, list(FREE[component])].reshape(-1, 2)
            assert off_outline(points, ring) <= TOLERANCE, (divisions, CUTS[component])


def mirror_cuts(section):
    """The cuts that a mirror of the section maps onto themselves: at levels
    of Fz, and of the moment that the mirror keeps, each with the component
    that the mirror turns over."""
    def values_of(domain):
        cuts = []
        for flip in section["flips"]:
            kept = 3 - flip
            cuts += [(0, domain.level(0, share)) for share in (0.1, 0.4, 0.7, 0.95)]
            cuts += [(kept, domain.level(kept, share)) for share in (0.2, 0.5, 0.8)] + [(kept, 0.0)]
        return cuts
    return values_of


@pytest.mark.parametrize("name, section", SYMMETRIC, ids=[name for name, _ in SYMMETRIC])
def test_the_cuts_that_a_mirror_keeps_are_their_own_mirror_images(name, section):
    for divisions in DIVISIONS:
        domain = Domain(section, divisions, mirror_cuts(section))
        for flip in section["flips"]:
            for component, value in domain.cuts:
                if component == flip:
                    continue
                _, ring = outline(domain.cuts[component, value], component)
                mirror = ring * np.where(np.array(FREE[component]) == flip, -1.0, 1.0)
                assert off_outline(mirror, ring) <= TOLERANCE, (divisions, CUTS[component], value)


# --- any section ----------------------------------------------------------------


def sections_of_every_kind():
    rng = random.Random(2029)
    sections = [("28-gon", polygon28()), ("rectangle", rectangle()), ("column", column())]
    for k in range(3):
        sections.append(("random %d" % k, random_section(rng)))
        mirrored = random_mirrored(rng)
        sections.append(("mirrored %d" % k, mirrored))
        sections.append(("mirrored %d turned" % k, turned(mirrored, rng.randint(1, 3))))
    return sections


EVERY_KIND = sections_of_every_kind()


def cuts_in_every_plane(domain):
    return [(c, domain.level(c, share)) for c in range(3) for share in (0.15, 0.5, 0.85)] + \
        [(c, 0.0) for c in range(3)]


@pytest.mark.parametrize("name, section", EVERY_KIND, ids=[name for name, _ in EVERY_KIND])
def test_an_outline_runs_by_angle_and_never_crosses_itself(name, section):
    for divisions in DIVISIONS:
        domain = Domain(section, divisions, cuts_in_every_plane)
        for (component, value), polygon in domain.cuts.items():
            centre, ring = outline(polygon, component)
            angles = polar_angles(centre, ring)
            back = [k for k in range(len(angles) - 1) if angles[k + 1] < angles[k]]
            assert not back, (divisions, CUTS[component], value, back)
            assert not self_crossings(ring), (divisions, CUTS[component], value)
