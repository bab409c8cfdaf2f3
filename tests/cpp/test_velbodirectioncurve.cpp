// The curve of a direction: the scale every direction of a domain is
// measured in, the pilot of strain planes it is taken from, and the ratios
// it places at even shares of its length, against the exact curve made
// plane by plane, on named sections and on sections from a seeded generator.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include "direction_domain.h"
#include "direction_sections.h"

#include "velbocore/velboareaproperties.h"
#include "velbocore/velbobarforces.h"
#include "velbocore/velbodirectioncurve.h"
#include "velbocore/velbodomainevaluator.h"
#include "velbocore/velbostrainpath.h"

// Every allocation of the process through operator new is counted, so that
// a test can show that taking a curve allocates nothing.
#include "counting_new.h"

using direction_sections::joined;
using direction_sections::Layout;
using direction_sections::namedLayouts;
using direction_sections::randomLayouts;
using direction_sections::Section;

namespace {

using PilotForces = VelboDirectionCurve::PilotForces;
using PlaneRate = VelboStrainPath::PlaneRate;

// The exact curve of a direction, plane by plane at even places of its
// stages, and its length up to each plane in the domain's scale.
struct TrueCurve {
    std::vector<double> ratios;
    std::vector<std::array<double, 3>> points;
    std::vector<double> lengths;

    TrueCurve(DomainOf& d, const VelboStrainPath& path, int planes)
    {
        double length = 0.0;
        for (int k = 0; k <= planes; ++k) {
            const double w = static_cast<double>(VelboStrainPath::kStages) * k / planes;
            const int stage = std::min(static_cast<int>(w), VelboStrainPath::kStages - 1);
            ratios.push_back(path.ratioInStage(static_cast<VelboStrainPath::Stage>(stage), w - stage));
            points.push_back(d.point(path, ratios.back()));
            if (k > 0) length += d.distance(points[points.size() - 2], points.back());
            lengths.push_back(length);
        }
    }

    double length() const { return lengths.back(); }

    // The length up to the plane at the ratio: to the last plane at or
    // before it, and on to its point.
    double lengthAt(DomainOf& d, const VelboStrainPath& path, double ratio) const
    {
        const auto after = std::upper_bound(ratios.begin(), ratios.end(), ratio);
        const std::size_t k = after == ratios.begin() ? 0 : static_cast<std::size_t>(after - ratios.begin()) - 1;
        return lengths[k] + d.distance(points[k], d.point(path, ratio));
    }
};

}  // namespace

// --- the scale ---------------------------------------------------------------

TEST(VelboDirectionCurve, ScaleIsTheFallOfFzAndThatFallTimesAnArmOfTheConcrete)
{
    struct Case {
        double tension, compression, radius;
        double fz, moment;
    };
    const Case cases[] = {
        // Fz falls by 4000; the moments' arm is 0.8 times the radius.
        {1000.0, -3000.0, 100.0, 4000.0, 320000.0},
        {2.5e5, -1.75e6, 150.0, 2.0e6, 2.4e8},
        // A section with no bars: no tension at all.
        {0.0, -1.0e6, 50.0, 1.0e6, 4.0e7},
    };
    for (const Case& c : cases) {
        const VelboDirectionCurve::Scale scale = VelboDirectionCurve::scaleOf(c.tension, c.compression, c.radius);
        EXPECT_DOUBLE_EQ(scale.fz, c.fz);
        EXPECT_DOUBLE_EQ(scale.moment, c.moment);
    }

    // The radius of gyration about the area's own barycentre, whatever the
    // origin its properties are taken about: b^2 + h^2 over 12 for a
    // rectangle b x h.
    struct Rectangle {
        double b, h, x, y;  // sides and barycentre
    };
    for (const Rectangle& r : {Rectangle{300, 500, 0, 0}, Rectangle{300, 500, 150, 250},
                               Rectangle{1200, 80, -400, 3000}, Rectangle{1, 1, 1e3, -1e3}}) {
        VelboAreaProperties area;
        const double a = r.b * r.h;
        area.setArea(a);
        area.setSx(a * r.y);
        area.setSy(a * r.x);
        area.setIxx(a * (r.h * r.h / 12 + r.y * r.y));
        area.setIyy(a * (r.b * r.b / 12 + r.x * r.x));
        area.setIxy(a * r.x * r.y);
        EXPECT_NEAR(VelboDirectionCurve::radiusOfGyration(area), std::sqrt((r.b * r.b + r.h * r.h) / 12),
                    1e-9 * std::hypot(r.b, r.h));
    }

    // The concrete of a model: a 300 x 500 rectangle, and the T section
    // (a 600 x 120 flange over a 250 x 480 web) by the parallel axes.
    const Section rectangle(direction_sections::pivotLayouts()[0]);
    EXPECT_NEAR(VelboDirectionCurve::radiusOfGyration(rectangle.model->sectionCalcSolidAreaProperties()),
                std::sqrt((300.0 * 300.0 + 500.0 * 500.0) / 12), 1e-9);
    const Section tee(direction_sections::pivotLayouts()[2]);
    const double flange = 600.0 * 120.0;
    const double web = 250.0 * 480.0;
    const double yG = (flange * 60.0 + web * 360.0) / (flange + web);
    const double polar = flange * (600.0 * 600.0 + 120.0 * 120.0) / 12 + flange * (60.0 - yG) * (60.0 - yG) +
                         web * (250.0 * 250.0 + 480.0 * 480.0) / 12 + web * (360.0 - yG) * (360.0 - yG);
    EXPECT_NEAR(VelboDirectionCurve::radiusOfGyration(tee.model->sectionCalcSolidAreaProperties()),
                std::sqrt(polar / (flange + web)), 1e-9);
}

// --- the pilot ---------------------------------------------------------------

// The pilot asks for a number of planes fixed by the ratio division: the
// same on every section and in every direction, within pilotPlanes(n),
// uniform tension and uniform compression among them, every one on the
// path.
TEST(VelboDirectionCurve, PilotPlanesAreFixedByTheRatioDivisionAlone)
{
    const std::vector<Layout> layouts = joined(randomLayouts(11, 16), namedLayouts());
    int previous = 0;
    for (const int n : {1, 2, 5, 50, 100, 2000, 20000, 2000000}) {
        SCOPED_TRACE("ratio division " + std::to_string(n));
        const int room = VelboDirectionCurve::pilotPlanes(n);
        EXPECT_GE(room, previous) << "more divisions, fewer planes";
        previous = room;
        int planes = -1;
        for (const Layout& layout : layouts) {
            SCOPED_TRACE(layout.name);
            Section s(layout);
            DomainOf d(*s.model);
            VelboDirectionCurve curve(n, d.bars.turnRoom(d.circles));
            for (const double angle : {0.0, 90.0, 210.0}) {
                SCOPED_TRACE(angle);
                const VelboStrainPath path = d.evaluator.turnTo(angle, d.workspace);
                if (!hasPlanes(path)) continue;
                std::vector<double> asked;
                ASSERT_TRUE(d.take(path, curve, d.bars, [&](double ratio) {
                    asked.push_back(ratio);
                    return true;
                }));
                EXPECT_TRUE(curve.taken());
                EXPECT_EQ(curve.size(), static_cast<int>(asked.size()));
                EXPECT_LE(curve.size(), room);
                if (planes < 0) planes = curve.size();
                EXPECT_EQ(curve.size(), planes) << "a pilot of another size";
                EXPECT_TRUE(std::all_of(asked.begin(), asked.end(), [](double r) { return r >= 0.0 && r <= 1.0; }));
                EXPECT_EQ(std::count(asked.begin(), asked.end(), 0.0), 1);
                EXPECT_EQ(*std::max_element(asked.begin(), asked.end()),
                          path.ratioInStage(VelboStrainPath::STAGE_INTERIOR_PIVOT, 1.0));
            }
        }
    }
}

// Once made, a curve takes its pilot and measures it, and gives its ratios,
// without allocating: its room is made for the pilot's planes and for every
// turn the bars may have. Sections with many bars at many depths fill the
// room of the turns.
TEST(VelboDirectionCurve, TakingAndReadingTheCurveAllocatesNothing)
{
    for (const Layout& layout : joined(namedLayouts(), randomLayouts(23, 8))) {
        SCOPED_TRACE(layout.name);
        Section s(layout);
        DomainOf d(*s.model);
        // The workspace's own buffers are sized by a first plane.
        const VelboStrainPath first = d.evaluator.turnTo(0.0, d.workspace);
        const PlaneRate rates[2] = {first.planeRate(VelboStrainPath::STAGE_REBAR_PIVOT, 1.0),
                                    first.planeRate(VelboStrainPath::STAGE_TOP_PIVOT, 0.0)};
        PilotForces warm{};
        ASSERT_TRUE(d.evaluator.pilot(first, 0.5, rates, 2, d.workspace, warm));
        for (const int n : {2, 100, 20000}) {
            SCOPED_TRACE(n);
            VelboBarForces bars(d.evaluator.barLaw(), d.circles);
            VelboDirectionCurve curve(n, bars.turnRoom(d.circles));
            double read = 0.0;
            const long before = g_allocations.load();
            for (const double angle : kAngles) {
                const VelboStrainPath path = d.evaluator.turnTo(angle, d.workspace);
                if (!hasPlanes(path)) continue;
                ASSERT_TRUE(d.take(path, curve, bars));
                std::size_t cursor = 0;
                for (int j = 0; j <= 50; ++j) read += curve.ratioAtShare(j / 50.0, cursor);
                read += curve.rebarPivotShare(0.2);
                double forces[3];
                read += curve.endForces(0.0, forces) ? forces[0] : 0.0;
            }
            EXPECT_EQ(g_allocations.load() - before, 0);
            EXPECT_TRUE(std::isfinite(read));
        }
    }
}

// --- the ratios at shares of the length --------------------------------------

// ratioAtShare never falls as the share rises; share 0 is at the start of
// the curve (uniform tension, or the last plane before the curve first
// moves: the bars all yielded and the concrete stretched) and share 1 at
// its end; and no share jumps: the exact points at neighbouring shares are
// never much farther apart than their shares of the length. Shares asked
// for in any order with one cursor give what they give alone.
TEST(VelboDirectionCurve, RatioAtShareRisesWithoutJumpsFromEndToEnd)
{
    constexpr int kShares = 1000;
    for (const Layout& layout : joined(randomLayouts(37, 16), namedLayouts())) {
        SCOPED_TRACE(layout.name);
        Section s(layout);
        DomainOf d(*s.model);
        for (const int n : {2, 100, 5000}) {
            VelboDirectionCurve curve(n, d.bars.turnRoom(d.circles));
            for (const double angle : {0.0, 37.5, 180.0, 247.5}) {
                SCOPED_TRACE("n " + std::to_string(n) + " at " + std::to_string(angle));
                const VelboStrainPath path = d.evaluator.turnTo(angle, d.workspace);
                if (!hasPlanes(path)) continue;
                ASSERT_TRUE(d.take(path, curve));
                const TrueCurve exact(d, path, 500);
                std::vector<double> ratios;
                std::size_t cursor = 0;
                for (int k = 0; k <= kShares; ++k) {
                    ratios.push_back(curve.ratioAtShare(static_cast<double>(k) / kShares, cursor));
                }
                for (int k = 1; k <= kShares; ++k) {
                    ASSERT_LE(ratios[k - 1], ratios[k]) << "falls at share " << static_cast<double>(k) / kShares;
                }
                EXPECT_LE(d.distance(d.point(path, ratios.front()), d.point(path, 0.0)), 1e-12);
                EXPECT_NEAR(ratios.back(), 1.0, 1e-9);
                EXPECT_LE(d.distance(d.point(path, ratios.back()), d.point(path, 1.0)), 1e-12);
                // The exact points of neighbouring shares at most 4 steps of
                // a share apart (2.3 at most on these sections): a jump of
                // a 250th of the length would be more.
                std::array<double, 3> previous = d.point(path, ratios.front());
                for (int k = 1; k <= kShares; ++k) {
                    const std::array<double, 3> p = d.point(path, ratios[k]);
                    ASSERT_LE(d.distance(previous, p), 4.0 * exact.length() / kShares) << "jumps at share " << k;
                    previous = p;
                }
                // Shares in a shuffled order, with one cursor.
                std::mt19937 shuffle(static_cast<unsigned>(n));
                std::vector<int> order(kShares + 1);
                for (int k = 0; k <= kShares; ++k) order[k] = k;
                std::shuffle(order.begin(), order.end(), shuffle);
                for (int k : order) {
                    ASSERT_EQ(curve.ratioAtShare(static_cast<double>(k) / kShares, cursor), ratios[k]) << "share " << k;
                }
            }
        }
    }
}

// --- the ends, a failed pilot, the measured copy ------------------------------

// The ends of a taken curve are the pilot's first and last planes: uniform
// tension, every bar at its yield stress, and uniform compression, the
// concrete at its peak stress and every bar at minus its yield stress, with
// the moments of the bars about the concrete barycentre in the section's
// own geometry whatever the direction; bit for bit the evaluator's points.
TEST(VelboDirectionCurve, EndForcesAreThoseOfUniformTensionAndCompression)
{
    const double fyd = 450.0 / 1.15;
    const double fcd = 0.85 * -20.0 / 1.5;
    for (const Layout& layout : joined(namedLayouts(), randomLayouts(41, 6))) {
        SCOPED_TRACE(layout.name);
        Section s(layout);
        const VelboNode2D g = s.model->sectionCalcSolidBarycenter();
        // The bars' yield forces and their moments about the barycentre.
        double bars[3] = {0.0, 0.0, 0.0};
        double size = 0.0;
        for (const VelboSectionElement* e : s.model->sectionElements()) {
            if (e->elementIsSolid()) continue;
            const VelboNode2D c = e->elementCalcBarycenter();
            const double force = fyd * e->elementCalcArea();
            bars[0] += force;
            bars[1] += force * (c.yn() - g.yn());
            bars[2] += force * (c.xn() - g.xn());
            size = std::max({size, std::fabs(c.xn() - g.xn()), std::fabs(c.yn() - g.yn())});
        }
        const double concrete = fcd * s.concreteArea;
        const double tension[3] = {bars[0], bars[1], bars[2]};
        const double compression[3] = {concrete - bars[0], -bars[1], -bars[2]};
        const double tolerance = 1e-12 * (bars[0] - concrete);

        DomainOf d(*s.model);
        VelboDirectionCurve curve(20, d.bars.turnRoom(d.circles));
        double forces[3];
        EXPECT_FALSE(curve.endForces(0.0, forces)) << "before a pilot";
        for (const double angle : kAngles) {
            SCOPED_TRACE(angle);
            const VelboStrainPath path = d.evaluator.turnTo(angle, d.workspace);
            if (!hasPlanes(path)) continue;
            ASSERT_TRUE(d.take(path, curve));
            for (const auto& [ratio, expected] : {std::pair{0.0, tension}, std::pair{1.0, compression}}) {
                ASSERT_TRUE(curve.endForces(ratio, forces)) << ratio;
                const std::array<double, 3> point = d.point(path, ratio);
                for (int c = 0; c < 3; ++c) {
                    EXPECT_EQ(forces[c], point[c]) << ratio << " [" << c << "]";
                    EXPECT_NEAR(forces[c], expected[c], c == 0 ? tolerance : tolerance * size)
                        << ratio << " [" << c << "]";
                }
            }
            // Not at a plane between them.
            std::size_t cursor = 0;
            EXPECT_FALSE(curve.endForces(curve.ratioAtShare(0.5, cursor), forces));
            EXPECT_FALSE(curve.endForces(0.5, forces));
        }
    }
}

// A pilot plane that cannot be made stops the take at once with false,
// whichever plane it is; the curve takes a pilot afterwards as a new one
// would.
TEST(VelboDirectionCurve, APlaneThatCannotBeMadeStopsTheTake)
{
    Section s(direction_sections::pivotLayouts()[0]);
    DomainOf d(*s.model);
    const int n = 50;
    const VelboStrainPath path = d.evaluator.turnTo(37.5, d.workspace);
    VelboDirectionCurve fresh(n, d.bars.turnRoom(d.circles));
    ASSERT_TRUE(d.take(path, fresh));
    const int planes = fresh.size();
    // The first plane, one of the first pass, the last of the second.
    for (const int failing : {1, planes / 3, planes}) {
        SCOPED_TRACE(failing);
        VelboDirectionCurve curve(n, d.bars.turnRoom(d.circles));
        int asked = 0;
        EXPECT_FALSE(d.take(path, curve, d.bars, [&](double) { return ++asked < failing; }));
        EXPECT_EQ(asked, failing);

        ASSERT_TRUE(d.take(path, curve));
        std::size_t a = 0;
        std::size_t b = 0;
        for (int k = 0; k <= 100; ++k) {
            EXPECT_EQ(curve.ratioAtShare(k / 100.0, a), fresh.ratioAtShare(k / 100.0, b)) << k;
        }
    }
}

// measured() holds what the ratios read: it gives the same ratios, shares
// and ends as the curve it was made from, bit for bit, and keeps them when
// that curve takes the pilot of another direction.
TEST(VelboDirectionCurve, MeasuredCopyReadsAsTheOriginal)
{
    for (const Layout& layout : joined(namedLayouts(), randomLayouts(43, 6))) {
        SCOPED_TRACE(layout.name);
        Section s(layout);
        DomainOf d(*s.model);
        VelboDirectionCurve curve(100, d.bars.turnRoom(d.circles));
        // Before a pilot: the shares themselves.
        const VelboDirectionCurve untaken = curve.measured();
        std::size_t cursor = 0;
        EXPECT_FALSE(untaken.taken());
        EXPECT_EQ(untaken.ratioAtShare(0.3, cursor), 0.3);

        const VelboStrainPath path = d.evaluator.turnTo(0.0, d.workspace);
        ASSERT_TRUE(d.take(path, curve));
        const VelboDirectionCurve copy = curve.measured();
        EXPECT_TRUE(copy.taken());
        const auto readOf = [](const VelboDirectionCurve& c) {
            std::vector<double> read;
            std::size_t at = 0;
            for (int k = 0; k <= 1000; ++k) read.push_back(c.ratioAtShare(k / 1000.0, at));
            for (int k = 0; k <= 20; ++k) read.push_back(c.rebarPivotShare(k / 20.0));
            for (const double ratio : {0.0, 1.0}) {
                double forces[3] = {0.0, 0.0, 0.0};
                read.push_back(c.endForces(ratio, forces));
                read.insert(read.end(), forces, forces + 3);
            }
            return read;
        };
        const std::vector<double> original = readOf(curve);
        EXPECT_EQ(readOf(copy), original);
        ASSERT_TRUE(d.take(d.evaluator.turnTo(135.0, d.workspace), curve));
        EXPECT_NE(readOf(curve), original);
        EXPECT_EQ(readOf(copy), original);
    }
}

// --- where the points lie ----------------------------------------------------

// The ratio at share j/n lies where the exact curve, made plane by plane,
// has that share of its length, within 0.75 of a step of 1/n: two
// neighbouring points so placed leave a step of at most 2.5 steps, the most
// a direction's spacing may stray. The pilot's error of the length is about
// a fixed share of it, some 0.6 % at most on these sections, which is up to
// 0.6 of a step at 100 steps.
TEST(VelboDirectionCurve, PointsLieAtEvenSharesOfTheTrueLength)
{
    for (const Layout& layout : joined(namedLayouts(), randomLayouts(47, 16))) {
        SCOPED_TRACE(layout.name);
        Section s(layout);
        DomainOf d(*s.model);
        for (const double angle : kAngles) {
            const VelboStrainPath path = d.evaluator.turnTo(angle, d.workspace);
            if (!hasPlanes(path)) continue;
            const TrueCurve exact(d, path, 2000);
            for (const int n : {10, 50, 100}) {
                SCOPED_TRACE("n " + std::to_string(n) + " at " + std::to_string(angle));
                VelboDirectionCurve curve(n, d.bars.turnRoom(d.circles));
                ASSERT_TRUE(d.take(path, curve));
                std::size_t cursor = 0;
                for (int j = 0; j <= n; ++j) {
                    const double ratio = curve.ratioAtShare(static_cast<double>(j) / n, cursor);
                    const double share = exact.lengthAt(d, path, ratio) / exact.length();
                    EXPECT_LE(std::fabs(share * n - j), 0.75) << "point " << j << " at share " << share;
                }
            }
        }
    }
}
