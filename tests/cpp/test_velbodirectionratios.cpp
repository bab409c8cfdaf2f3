// The ratios of the points of one direction: the ends known from the path,
// the points between them at even steps of the direction's measured curve,
// and those of the option that starts where the bars yield; and the domains
// of sections of many shapes built with them, each point against its plane
// integrated on its own.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "default_limits.h"
#include "direction_sections.h"
#include "double_bits.h"
#include "stream_capture.h"
#include "threads_setting.h"
#include "velbocore/velbobilinear.h"
#include "velbocore/velbocurveturns.h"
#include "velbocore/velbodirectioncurve.h"
#include "velbocore/velbodirectionratios.h"
#include "velbocore/velbointeractionpoints.h"
#include "velbocore/velbosecdeformrc.h"
#include "velbocore/velbosectionforces.h"
#include "velbocore/velbostrainpath.h"

using direction_sections::Point2;
using direction_sections::Section;

namespace {

// Concrete from 0 to 500, bars from 40 down to `lowestBar`.
VelboStrainPath path(double lowestBar)
{
    return VelboStrainPath(defaultLimits(), {0.0, 500.0, 40.0, lowestBar});
}

// A curve whose forces follow the plane as concrete and bars would: Fz from
// the compression at the top, none while the top is stretched, Mx from the
// bottom strain up to a yield strain, My from the square of the top strain
// and a little from the top strain throughout. It creeps over most of the
// rebar pivot, so that even steps of the ratio are far from even steps
// along it.
bool planeForces(const VelboStrainPath& p, double ratio, double* point)
{
    double xTop = 0.0, xBot = 0.0;
    p.plane(ratio, &xTop, &xBot);
    point[0] = 1e6 * std::min(xTop, 0.0);
    point[1] = 1e8 * std::min(xBot, 0.002);
    point[2] = 1e10 * std::min(xTop, 0.0) * xTop + 1e7 * xTop;
    return true;
}

// The curve of the path measured on planeForces, on its own scale, with the
// turns where its forces turn: the top of the concrete leaving tension, and
// the lowest bar passing 0.002 either way.
VelboDirectionCurve measuredCurve(const VelboStrainPath& p, int ratioDivision)
{
    VelboCurveTurns turns({-0.002, 0.002}, 1, VelboDirectionCurve::turns(ratioDivision), {0.0});
    turns.find(p, {{p.ranges().barBottom, 100.0}});
    VelboDirectionCurve curve(ratioDivision);
    EXPECT_TRUE(curve.take(p, turns.positions(),
                           [&p](double ratio, double* point) { return planeForces(p, ratio, point); }));
    VelboDirectionCurve::Extent extent;
    extent.widen(curve);
    curve.measure(extent.scale());
    return curve;
}

std::vector<double> ratiosOf(const VelboDirectionRatios& r)
{
    std::vector<double> out;
    for (int j = 0; j < r.count(); ++j) out.push_back(r.ratio(j));
    return out;
}

// The lengths of the steps between the points at the ratios, on
// planeForces in the curve's own scale.
std::vector<double> stepsOf(const VelboStrainPath& p, const std::vector<double>& ratios, std::size_t from = 0)
{
    std::vector<std::array<double, 3>> points;
    for (std::size_t j = from; j < ratios.size(); ++j) {
        std::array<double, 3> f{};
        planeForces(p, ratios[j], f.data());
        points.push_back(f);
    }
    double low[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, high[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (const auto& f : points)
        for (int c = 0; c < 3; ++c) low[c] = std::min(low[c], f[c]), high[c] = std::max(high[c], f[c]);
    const double momentRange = std::max(high[1] - low[1], high[2] - low[2]);
    std::vector<double> steps;
    for (std::size_t j = 1; j < points.size(); ++j) {
        const double fz = (points[j][0] - points[j - 1][0]) / (high[0] - low[0]);
        const double mx = (points[j][1] - points[j - 1][1]) / momentRange;
        const double my = (points[j][2] - points[j - 1][2]) / momentRange;
        steps.push_back(std::sqrt(fz * fz + mx * mx + my * my));
    }
    return steps;
}

// The shortest and the longest step over the mean one.
std::pair<double, double> spread(const std::vector<double>& steps)
{
    double total = 0.0;
    for (const double s : steps) total += s;
    const double mean = total / steps.size();
    return {*std::min_element(steps.begin(), steps.end()) / mean, *std::max_element(steps.begin(), steps.end()) / mean};
}

}  // namespace

TEST(VelboDirectionRatios, EndsFromThePathAndInnerPointsEvenlyAlongTheCurve)
{
    struct Case {
        const char* name;
        double lowestBar;
        int ratioDivision;
    };
    const Case cases[] = {
        {"lowest bar well below the pivot depth", 460.0, 20},
        {"above it", 100.0, 100},
        {"at it", 500.0 * 3.0 / 7.0, 40},
        {"few points", 460.0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const VelboStrainPath p = path(c.lowestBar);
        const VelboDirectionCurve curve = measuredCurve(p, c.ratioDivision);
        const VelboDirectionRatios ratios(p, nullptr, c.ratioDivision, &curve);
        EXPECT_TRUE(ratios.innerPoints());
        const std::vector<double> r = ratiosOf(ratios);
        ASSERT_EQ(r.size(), static_cast<std::size_t>(c.ratioDivision + 1));
        // Uniform tension first and uniform compression last, exactly.
        EXPECT_EQ(r.front(), 0.0);
        EXPECT_EQ(r.back(), 1.0);
        EXPECT_EQ(ratios.last(), 1.0);
        for (std::size_t j = 1; j < r.size(); ++j) EXPECT_LT(r[j - 1], r[j]) << j;
        // Even steps along the curve, far from even steps of the ratio.
        std::vector<double> even;
        for (int j = 0; j <= c.ratioDivision; ++j) even.push_back(static_cast<double>(j) / c.ratioDivision);
        const auto [shortest, longest] = spread(stepsOf(p, r));
        EXPECT_GT(shortest, 0.4);
        EXPECT_LT(longest, 1.5);
        if (c.ratioDivision >= 20) {
            EXPECT_GT(spread(stepsOf(p, even)).second, 3.0);
        }
    }

    // One step: the two ends and nothing between, no curve needed.
    const VelboDirectionRatios one(path(460.0), nullptr, 1);
    EXPECT_FALSE(one.innerPoints());
    EXPECT_EQ(ratiosOf(one), (std::vector<double>{0.0, 1.0}));
}

TEST(VelboDirectionRatios, SkipOptionStartsWhereTheBarsYieldThenEvenlyAlongTheCurve)
{
    const std::unique_ptr<VelboBilinear> steel(new VelboBilinear(391.304347826087, 200000.0, 0.01));
    const int n = 30;
    // Bars from 400 to 460 start where the steel reaches its ultimate
    // strain, when the curve has long been moving.
    for (const double topBar : {40.0, 400.0}) {
        SCOPED_TRACE(topBar);
        const double lowestBar = 460.0;
        const VelboStrainPath p(defaultLimits(), {0.0, 500.0, topBar, lowestBar});
        const VelboDirectionCurve curve = measuredCurve(p, n);
        const VelboDirectionRatios skip(p, steel.get(), n, &curve);
        const std::vector<double> r = ratiosOf(skip);
        ASSERT_EQ(r.size(), static_cast<std::size_t>(n + 2));
        // Ratio 0, then the first ratio where a bar yields, exactly.
        const double byBar = ((0.0 - lowestBar) * (steel->esy() / (topBar - lowestBar))) / p.length();
        const double start = std::fmin(byBar, steel->esu() / p.length());
        ASSERT_GT(start, 0.0);
        EXPECT_EQ(r[0], 0.0);
        EXPECT_EQ(r[1], start);
        EXPECT_EQ(r.back(), (1.0 - start) + start);
        // From there the points step evenly along the curve: the first step
        // out of the start is as long as the others, which it would not be
        // were they spread from uniform tension.
        const auto [shortest, longest] = spread(stepsOf(p, r, 1));
        EXPECT_GT(shortest, 0.4);
        EXPECT_LT(longest, 1.5);
    }

    // Bars in one row have no depth range, so the ratio where they start to
    // yield is -infinity: the points run along the curve from uniform
    // tension, the same number of them, the first one already inside.
    const VelboStrainPath row(defaultLimits(), {0.0, 500.0, 460.0, 460.0});
    const VelboDirectionCurve curve = measuredCurve(row, n);
    const VelboDirectionRatios skip(row, steel.get(), n, &curve);
    EXPECT_TRUE(skip.innerPoints());
    const std::vector<double> r = ratiosOf(skip);
    ASSERT_EQ(r.size(), static_cast<std::size_t>(n + 2));
    EXPECT_EQ(r.front(), 0.0);
    EXPECT_EQ(r.back(), 1.0);
    const auto [shortest, longest] = spread(stepsOf(row, r));
    EXPECT_GT(shortest, 0.4);
    EXPECT_LT(longest, 1.5);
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
                const Point2 a = v[k], b = v[(k + 1) % 3];
                if ((a.y - y) * (b.y - y) <= 0.0 && a.y != b.y) {
                    const double x = a.x + (b.x - a.x) * ((y - a.y) / (b.y - a.y));
                    *left = std::min(*left, x);
                    *right = std::max(*right, x);
                }
            }
        };
        for (std::size_t i = 1; i < cuts.size(); ++i) {
            const double y0 = cuts[i - 1], y1 = cuts[i];
            if (!(y1 > y0)) continue;
            for (const auto& g : gauss) {
                const double y = 0.5 * (y0 + y1) + 0.5 * (y1 - y0) * g[0];
                double left = 0.0, right = 0.0;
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

// Every point of every direction is the exact integral of its plane, the
// ends are uniform tension and uniform compression, Fz never rises along a
// direction, and the same bits come out on any number of threads.
TEST(VelboDirectionRatios, DomainsNearAndFarFromThePivotDepth)
{
    StreamCapture capture;
    for (const auto& [degreeDivision, ratioDivision] : {std::pair{4, 100}, std::pair{2, 40}}) {
        const int perDirection = ratioDivision + 1;
        const int directions = 4 * degreeDivision + 1;
        for (const direction_sections::Layout& layout : direction_sections::pivotLayouts()) {
            SCOPED_TRACE(layout.name + " at " + std::to_string(degreeDivision) + "/" + std::to_string(ratioDivision));
            Section s(layout);
            const VelboNode2D g = s.model->sectionCalcSolidBarycenter();
            std::vector<double> points;
            {
                const ThreadsSetting threads("1");
                VelboSecDeformRC d(s.model.get());
                const std::unique_ptr<VelboInteractionPoints> set(
                    d.interactionSurface(degreeDivision, ratioDivision, VelboSecDeformRC::ISO_UNIFORM));
                ASSERT_NE(set, nullptr);
                points = direction_sections::pointsOf(*set);
            }
            ASSERT_EQ(points.size(), 3u * directions * perDirection);

            // The same bits on 3 threads and on every core, from the same
            // geometry (a build leaves the section turned by 360 degrees).
            for (const char* threads : {"3", static_cast<const char*>(nullptr)}) {
                const ThreadsSetting setting(threads);
                s.model->sectionRestoreGeometry();
                VelboSecDeformRC d(s.model.get());
                const std::unique_ptr<VelboInteractionPoints> set(
                    d.interactionSurface(degreeDivision, ratioDivision, VelboSecDeformRC::ISO_UNIFORM));
                ASSERT_NE(set, nullptr);
                const std::vector<double> again = direction_sections::pointsOf(*set);
                ASSERT_EQ(again.size(), points.size());
                for (std::size_t k = 0; k < points.size(); ++k) {
                    ASSERT_EQ(bits(again[k]), bits(points[k]))
                        << "threads " << (threads ? threads : "all") << " direction " << k / 3 / perDirection
                        << " point " << k / 3 % perDirection;
                }
            }

            const double tension = s.steel->valueFx(0.01, nullptr) * s.barArea;
            const double compression = s.concrete->valueFx(-0.002, nullptr) * s.concreteArea +
                                       s.steel->valueFx(-0.002, nullptr) * s.barArea;
            const double forceTolerance = 1e-11 * std::fabs(compression);
            const double momentTolerance = forceTolerance * 700.0;
            // The ratios of the points, on the curves measured on the model.
            s.model->sectionRestoreGeometry();
            VelboSecDeformRC d(s.model.get());
            const std::vector<VelboDirectionCurve> curves = d.directionCurves(nullptr, degreeDivision, ratioDivision);
            ASSERT_EQ(curves.size(), static_cast<std::size_t>(directions));
            for (int i = 0; i < directions; ++i) {
                SCOPED_TRACE(i);
                const double angle = (90.0 * i) / degreeDivision;
                d.setAngle(angle);
                const VelboDirectionRatios ratios =
                    d.directionRatios(nullptr, ratioDivision, &curves[static_cast<std::size_t>(i)]);
                ASSERT_EQ(ratios.count(), perDirection);
                for (int j = 0; j < perDirection; ++j) {
                    SCOPED_TRACE(j);
                    // The point's plane, integrated on its own.
                    d.setDefRatio(ratios.ratio(j));
                    double xTop = 0.0, xBot = 0.0, yTop = 0.0, yBot = 0.0;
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
