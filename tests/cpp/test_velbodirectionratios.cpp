// The ratios of the points of one direction: the ends known from the path,
// the points between them on the direction's measured curve, and those of
// the option that starts where the bars yield, on named sections and on
// sections from a seeded generator; and the domains built with them, each
// point against its plane integrated on its own.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "default_limits.h"
#include "direction_domain.h"
#include "direction_sections.h"
#include "stream_capture.h"

#include "velbocore/velbobarforces.h"
#include "velbocore/velbobilinear.h"
#include "velbocore/velbodirectioncurve.h"
#include "velbocore/velbodirectionratios.h"
#include "velbocore/velbodomainevaluator.h"
#include "velbocore/velbointeractionpoints.h"
#include "velbocore/velbosecdeformrc.h"
#include "velbocore/velbosectionforces.h"
#include "velbocore/velbostrainpath.h"

using direction_sections::joined;
using direction_sections::Layout;
using direction_sections::namedLayouts;
using direction_sections::Point2;
using direction_sections::randomLayouts;
using direction_sections::Section;

namespace {

std::vector<double> ratiosOf(const VelboDirectionRatios& r)
{
    std::vector<double> out;
    for (int j = 0; j < r.count(); ++j) out.push_back(r.ratio(j));
    return out;
}

// The steel of the skip option: B450C.
const VelboBilinear& steel()
{
    static const VelboBilinear law(450.0 / 1.15, 210000.0, 0.01);
    return law;
}

// Where the points of the skip option start, found on the planes of the
// rebar pivot: the first on which the lowest and the highest bar differ in
// strain by the law's yield strain, or, sooner, the one whose top has come
// down from the bars' limit by the law's ultimate strain (to no strain at
// all with these laws); not a number when the bars lie at one depth.
double skipStartOf(const VelboStrainPath& path, const VelboBilinear& law)
{
    const VelboStrainPath::Ranges& r = path.ranges();
    if (!(r.barBottom > r.barTop)) return std::nan("");
    const auto strainAt = [&](double ratio, double y) {
        double top = 0.0;
        double bottom = 0.0;
        path.plane(ratio, &top, &bottom);
        return top + (bottom - top) * ((y - r.clsTop) / (r.barBottom - r.clsTop));
    };
    // Within the rebar pivot the difference grows from nothing.
    const auto spread = [&](double ratio) { return strainAt(ratio, r.barBottom) - strainAt(ratio, r.barTop); };
    double byBars = HUGE_VAL;
    const double rebarEnd = path.ratioInStage(VelboStrainPath::STAGE_REBAR_PIVOT, 1.0);
    if (spread(rebarEnd) > law.esy()) {
        double low = 0.0;
        double high = rebarEnd;
        for (int k = 0; k < 200 && high - low > 1e-17; ++k) {
            const double middle = 0.5 * (low + high);
            (spread(middle) < law.esy() ? low : high) = middle;
        }
        byBars = high;
    }
    return std::min(byBars, law.esu() / path.length());
}

}  // namespace

// Along every direction the ratios never fall; the first and the last are
// exact: 0 and 1, or, with the skip option, 0, then where the bars start to
// yield, and 1; the inner ones of the skip option at or above that start.
TEST(VelboDirectionRatios, NeverFallAndEndExactly)
{
    for (const Layout& layout : joined(namedLayouts(), randomLayouts(53, 24))) {
        SCOPED_TRACE(layout.name);
        Section s(layout);
        DomainOf d(*s.model);
        for (const int n : {1, 2, 3, 10, 100, 5000}) {
            VelboDirectionCurve curve(n, d.bars.turnRoom(d.circles));
            for (const double angle : kAngles) {
                const VelboStrainPath path = d.evaluator.turnTo(angle, d.workspace);
                if (!hasPlanes(path)) continue;
                for (const VelboBilinear* skip : {static_cast<const VelboBilinear*>(nullptr), &steel()}) {
                    SCOPED_TRACE(std::string(skip ? "skip" : "uniform") + ", n " + std::to_string(n) + " at " +
                                 std::to_string(angle));
                    int asked = 0;
                    const std::optional<VelboDirectionRatios> ratios = d.ratios(path, skip, n, curve, &asked);
                    ASSERT_TRUE(ratios);
                    const double start = skip ? skipStartOf(path, *skip) : std::nan("");
                    // Bars at one depth: the points after 0 run along the
                    // curve. A curve is taken for the points between the ends.
                    if (skip && std::isnan(start)) {
                        ASSERT_TRUE(ratios->innerPoints());
                    }
                    ASSERT_EQ(asked > 0, ratios->innerPoints());
                    const std::vector<double> r = ratiosOf(*ratios);
                    ASSERT_EQ(r.size(), static_cast<std::size_t>(skip ? n + 2 : n + 1));
                    for (std::size_t j = 1; j < r.size(); ++j) ASSERT_LE(r[j - 1], r[j]) << "falls at " << j;
                    EXPECT_EQ(r.front(), 0.0);
                    EXPECT_EQ(ratios->last(), r.back());
                    if (std::isnan(start)) {
                        // From uniform tension to uniform compression.
                        EXPECT_EQ(r.back(), 1.0);
                        continue;
                    }
                    EXPECT_NEAR(r[1], start, 1e-12);
                    EXPECT_NEAR(r.back(), 1.0, 1e-15);
                    for (std::size_t j = 2; j < r.size(); ++j) ASSERT_GE(r[j], r[1]) << j;
                }
            }
        }
    }
}

// With the skip option the inner points are held at or above where the
// bars start to yield. Here the skip law's ultimate strain (0.01) lies
// beyond the bars' limit of the path (0.005), and the bars of the section,
// two rows 20 apart, are so close in depth that their strains part by the
// yield strain only late: the points start where the top of the concrete
// has come down by 0.01, past the rebar pivot. The curve's share of the
// start is then that of the end of the rebar pivot, the first even steps
// from there fall short of the start, and the floor holds them there.
TEST(VelboDirectionRatios, SkipOptionHoldsItsInnerPointsAtOrAboveTheStart)
{
    Section s(Layout{"rows 20 apart",
                     direction_sections::rectangle(300, 500),
                     direction_sections::twoTriangles(),
                     {{60, 430, 8}, {240, 430, 8}, {50, 450, 10}, {150, 450, 10}, {250, 450, 10}}});
    VelboStrainPath::Limits limits = defaultLimits();
    limits.topTrac = limits.botTrac = 0.005;
    DomainOf d(*s.model, limits);
    // From 50 steps on, the first steps from the start fall short of it.
    for (const int n : {50, 100, 1000}) {
        VelboDirectionCurve curve(n, d.bars.turnRoom(d.circles));
        for (const double angle : {350.0, 0.0, 10.0}) {
            SCOPED_TRACE("n " + std::to_string(n) + " at " + std::to_string(angle));
            const VelboStrainPath path = d.evaluator.turnTo(angle, d.workspace);
            const std::optional<VelboDirectionRatios> ratios = d.ratios(path, &steel(), n, curve);
            ASSERT_TRUE(ratios);
            const std::vector<double> r = ratiosOf(*ratios);
            const double start = r[1];
            // The start lies past the rebar pivot, where the top of the
            // concrete has come down by 0.01 from 0.005.
            EXPECT_GT(start, path.ratioInStage(VelboStrainPath::STAGE_REBAR_PIVOT, 1.0));
            EXPECT_DOUBLE_EQ(start, 0.01 / path.length());
            int held = 0;
            for (std::size_t j = 2; j < r.size(); ++j) {
                EXPECT_GE(r[j], start) << j;
                EXPECT_GE(r[j], r[j - 1]) << j;
                held += r[j] == start;
            }
            EXPECT_GE(held, 1) << "no point needed holding: the case shows nothing";
        }
    }
}

// With the skip option at one division there are three points: 0, the
// start and 1. Where the bars lie at one depth they have no start inside
// the path, and the three run along the curve from uniform tension: the
// middle one lies between the ends, at half the curve's length, and the
// curve must be taken for it. Where they lie at two depths the start is
// known from the path and no curve is taken.
TEST(VelboDirectionRatios, SkipOptionAtOneDivision)
{
    struct Case {
        const char* name;
        Layout layout;
        double angle;
        bool oneDepth;
    };
    const std::vector<Layout>& named = direction_sections::pivotLayouts();
    const Case cases[] = {
        {"a row of bars", named[1], 0.0, true},
        {"a single bar", named[3], 37.5, true},
        {"rows at two depths", named[0], 0.0, false},
        {"a row seen askew", named[1], 37.5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Section s(c.layout);
        DomainOf d(*s.model);
        const VelboStrainPath path = d.evaluator.turnTo(c.angle, d.workspace);
        ASSERT_EQ(path.ranges().barTop == path.ranges().barBottom, c.oneDepth);
        VelboDirectionCurve curve(1, d.bars.turnRoom(d.circles));
        int asked = 0;
        const std::optional<VelboDirectionRatios> ratios = d.ratios(path, &steel(), 1, curve, &asked);
        ASSERT_TRUE(ratios);
        ASSERT_EQ(ratios->count(), 3);
        ASSERT_EQ(ratios->innerPoints(), c.oneDepth);
        ASSERT_EQ(asked > 0, c.oneDepth) << asked << " planes asked for";
        ASSERT_EQ(curve.taken(), c.oneDepth);
        const std::vector<double> r = ratiosOf(*ratios);
        EXPECT_EQ(r[0], 0.0);
        EXPECT_NEAR(r[2], 1.0, 1e-15);
        EXPECT_GT(r[1], 0.0);
        EXPECT_LT(r[1], r[2]);
        if (c.oneDepth) {
            std::size_t cursor = 0;
            EXPECT_EQ(r[2], 1.0);
            EXPECT_EQ(r[1], curve.ratioAtShare(0.5, cursor));
        } else {
            EXPECT_NEAR(r[1], skipStartOf(path, steel()), 1e-12);
        }
    }
}

// ofDirection takes the direction's curve when, and only when, a point lies
// between the ends known from the path; a pilot plane that cannot be made
// then leaves it with none. A direction without inner points has its
// ratios even when no plane can be made.
TEST(VelboDirectionRatios, OfDirectionTakesACurveOnlyForPointsBetweenTheEnds)
{
    struct Case {
        const char* name;
        int layout;
        bool skip;
        int n;
        bool inner;
    };
    const Case cases[] = {
        {"one step", 0, false, 1, false},
        {"two steps", 0, false, 2, true},
        {"many steps", 0, false, 100, true},
        {"skip, one step from the start", 0, true, 1, false},
        {"skip, two steps from the start", 0, true, 2, true},
        {"skip, bars at one depth, one step", 1, true, 1, true},
        {"skip, bars at one depth, two steps", 1, true, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Section s(direction_sections::pivotLayouts()[static_cast<std::size_t>(c.layout)]);
        DomainOf d(*s.model);
        const VelboStrainPath path = d.evaluator.turnTo(0.0, d.workspace);
        const VelboBilinear* skip = c.skip ? &steel() : nullptr;
        VelboDirectionCurve curve(c.n, d.bars.turnRoom(d.circles));
        int asked = 0;
        const std::optional<VelboDirectionRatios> ratios = d.ratios(path, skip, c.n, curve, &asked);
        ASSERT_TRUE(ratios);
        ASSERT_EQ(ratios->innerPoints(), c.inner);
        ASSERT_EQ(asked > 0, c.inner);
        EXPECT_EQ(curve.taken(), c.inner);
        EXPECT_EQ(ratios->count(), c.skip ? c.n + 2 : c.n + 1);

        // Every plane refused.
        VelboDirectionCurve refused(c.n, d.bars.turnRoom(d.circles));
        int tried = 0;
        const std::optional<VelboDirectionRatios> none = d.ratios(path, skip, c.n, refused, &tried, true);
        EXPECT_EQ(none.has_value(), !c.inner);
        EXPECT_EQ(tried, c.inner ? 1 : 0);
        if (none) {
            EXPECT_EQ(ratiosOf(*none), ratiosOf(*ratios));
        }
    }
}

// --- the domains of sections near and far from the pivot depth --------------

namespace {

struct Forces {
    double fz, mx, my;
};

// The forces of the model as its nodes stand under the plane through
// (yTop, xTop) and (yBot, xBot), integrated on their own: every triangle cut
// into slabs at its vertices and where the strain meets a limit of the
// concrete law, each slab by three-point Gauss in y over its chord, which is
// exact for the law's pieces; the bars at their centres.
Forces integrate(const Section& s, double yTop, double xTop, double yBot, double xBot)
{
    const auto strain = [&](double y) { return xTop + (xBot - xTop) * ((y - yTop) / (yBot - yTop)); };
    const std::vector<double> limits = s.concrete->lawLimits();
    const double gauss[3][2] = {{-std::sqrt(0.6), 5.0 / 9.0}, {0.0, 8.0 / 9.0}, {std::sqrt(0.6), 5.0 / 9.0}};
    Forces f{0.0, 0.0, 0.0};
    for (const VelboSectionElement* e : s.model->sectionElements()) {
        if (!e->elementIsSolid()) {
            const VelboNode2D c = e->elementCalcBarycenter();
            const double stress = s.steel->valueFx(strain(c.yn()), nullptr) * e->elementCalcArea();
            f.fz += stress;
            f.mx += stress * c.yn();
            f.my += stress * c.xn();
            continue;
        }
        Point2 v[3];
        for (int k = 0; k < 3; ++k) v[k] = {e->nodeAt(k)->xn(), e->nodeAt(k)->yn()};
        std::vector<double> cuts = {v[0].y, v[1].y, v[2].y};
        const double low = std::min({v[0].y, v[1].y, v[2].y});
        const double high = std::max({v[0].y, v[1].y, v[2].y});
        for (const double limit : limits) {
            if (xBot != xTop) {
                const double y = yTop + (limit - xTop) * ((yBot - yTop) / (xBot - xTop));
                if (y > low && y < high) cuts.push_back(y);
            }
        }
        std::sort(cuts.begin(), cuts.end());
        // The chord of the triangle at y.
        const auto chord = [&](double y, double* left, double* right) {
            *left = HUGE_VAL;
            *right = -HUGE_VAL;
            for (int k = 0; k < 3; ++k) {
                const Point2 a = v[k];
                const Point2 b = v[(k + 1) % 3];
                if ((a.y - y) * (b.y - y) <= 0.0 && a.y != b.y) {
                    const double x = a.x + (b.x - a.x) * ((y - a.y) / (b.y - a.y));
                    *left = std::min(*left, x);
                    *right = std::max(*right, x);
                }
            }
        };
        for (std::size_t i = 1; i < cuts.size(); ++i) {
            const double y0 = cuts[i - 1];
            const double y1 = cuts[i];
            if (!(y1 > y0)) continue;
            for (const auto& g : gauss) {
                const double y = 0.5 * (y0 + y1) + 0.5 * (y1 - y0) * g[0];
                double left = 0.0;
                double right = 0.0;
                chord(y, &left, &right);
                const double w = 0.5 * (y1 - y0) * g[1] * s.concrete->valueFx(strain(y), nullptr);
                f.fz += w * (right - left);
                f.mx += w * (right - left) * y;
                f.my += w * (right * right - left * left) / 2;
            }
        }
    }
    return f;
}

}  // namespace

// A build places its points at the ratios VelboDirectionRatios gives on the
// curves measured on the model, with and without the skip option: every
// point of every direction is the exact integral of the plane at its ratio,
// the ends are uniform tension and uniform compression, and Fz never rises
// along a direction.
TEST(VelboDirectionRatios, DomainsNearAndFarFromThePivotDepth)
{
    StreamCapture capture;
    for (const auto& [degreeDivision, ratioDivision] : {std::pair{4, 100}, std::pair{2, 40}}) {
        const int directions = 4 * degreeDivision + 1;
        for (const direction_sections::Layout& layout : direction_sections::pivotLayouts()) {
            for (const int option : {VelboSecDeformRC::ISO_UNIFORM, VelboSecDeformRC::ISO_SKIP_SAME_BARVALUE}) {
                SCOPED_TRACE(layout.name + (option == VelboSecDeformRC::ISO_UNIFORM ? "" : ", skip") + " at " +
                             std::to_string(degreeDivision) + "/" + std::to_string(ratioDivision));
                Section s(layout);
                const VelboBilinear* skip =
                    option == VelboSecDeformRC::ISO_UNIFORM ? nullptr : dynamic_cast<const VelboBilinear*>(s.steel);
                const int perDirection = skip ? ratioDivision + 2 : ratioDivision + 1;
                const VelboNode2D g = s.model->sectionCalcSolidBarycenter();
                std::vector<double> points;
                {
                    VelboSecDeformRC d(s.model.get());
                    const std::unique_ptr<VelboInteractionPoints> set(
                        d.interactionSurface(degreeDivision, ratioDivision, option));
                    ASSERT_NE(set, nullptr);
                    points = direction_sections::pointsOf(*set);
                }
                ASSERT_EQ(points.size(), 3u * directions * perDirection);

                const double tension = s.steel->valueFx(0.01, nullptr) * s.barArea;
                const double compression = s.concrete->valueFx(-0.002, nullptr) * s.concreteArea +
                                           s.steel->valueFx(-0.002, nullptr) * s.barArea;
                const double forceTolerance = 1e-11 * std::fabs(compression);
                const double momentTolerance = forceTolerance * 700.0;
                // The ratios of the points, on the curves measured on the model
                // (a build leaves the section turned by 360 degrees).
                s.model->sectionRestoreGeometry();
                VelboSecDeformRC d(s.model.get());
                const std::vector<VelboDirectionCurve> curves = d.directionCurves(skip, degreeDivision, ratioDivision);
                ASSERT_EQ(curves.size(), static_cast<std::size_t>(directions));
                for (int i = 0; i < directions; ++i) {
                    SCOPED_TRACE(i);
                    const double angle = (90.0 * i) / degreeDivision;
                    d.setAngle(angle);
                    const VelboDirectionRatios ratios =
                        d.directionRatios(skip, ratioDivision, &curves[static_cast<std::size_t>(i)]);
                    ASSERT_EQ(ratios.count(), perDirection);
                    for (int j = 0; j < perDirection; ++j) {
                        SCOPED_TRACE(j);
                        // The point's plane, integrated on its own.
                        d.setDefRatio(ratios.ratio(j));
                        double xTop = 0.0;
                        double xBot = 0.0;
                        double yTop = 0.0;
                        double yBot = 0.0;
                        d.xRange(&xTop, &xBot);
                        d.yRange(&yTop, &yBot);
                        const Forces f = integrate(s, yTop, xTop, yBot, xBot);
                        VelboSectionForces exact;
                        exact.setFz(f.fz);
                        exact.setMx(f.mx);
                        exact.setMy(f.my);
                        exact.translate(g.xn(), g.yn());
                        exact.rotate(angle);
                        const double* made = &points[3 * (static_cast<std::size_t>(i) * perDirection + j)];
                        EXPECT_NEAR(made[0], exact.fz(), forceTolerance);
                        EXPECT_NEAR(made[1], exact.mx(), momentTolerance);
                        EXPECT_NEAR(made[2], exact.my(), momentTolerance);
                        if (j > 0) {
                            EXPECT_LE(made[0], made[-3]) << "Fz rises";
                        }
                    }
                    // Uniform tension first, uniform compression last.
                    EXPECT_NEAR(points[3 * (static_cast<std::size_t>(i) * perDirection)], tension, forceTolerance);
                    EXPECT_NEAR(points[3 * (static_cast<std::size_t>(i + 1) * perDirection - 1)], compression,
                                forceTolerance);
                }
            }
        }
    }
}
