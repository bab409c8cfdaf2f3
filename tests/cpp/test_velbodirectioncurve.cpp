// The curve of a direction: the pilot that measures it, the scale it is
// measured in, and the spacing of the points placed along it in the domains
// of sections of many shapes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "default_limits.h"
#include "direction_sections.h"
#include "stream_capture.h"
#include "velbocore/velbocurveturns.h"
#include "velbocore/velbodirectioncurve.h"
#include "velbocore/velbointeractionpoints.h"
#include "velbocore/velbosecdeformrc.h"
#include "velbocore/velbostrainpath.h"

namespace {

// Concrete from 0 to 500, bars from 40 down to 460.
VelboStrainPath beamPath()
{
    return VelboStrainPath(defaultLimits(), {0.0, 500.0, 40.0, 460.0});
}

// Forces that follow the plane: Fz the strain at the top, Mx at the bottom.
bool planeForces(const VelboStrainPath& p, double ratio, double* point)
{
    double xTop = 0.0, xBot = 0.0;
    p.plane(ratio, &xTop, &xBot);
    point[0] = 1e6 * xTop;
    point[1] = 1e8 * xBot;
    point[2] = 0.0;
    return true;
}

// The largest step of a direction over its mean step, the worst over the
// directions of a domain: Fz scaled by its range over the domain, both
// moments by the larger of their two ranges.
double worstSpacing(const std::vector<double>& points, int perDirection)
{
    double low[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, high[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (std::size_t k = 0; k < points.size(); ++k) {
        low[k % 3] = std::min(low[k % 3], points[k]);
        high[k % 3] = std::max(high[k % 3], points[k]);
    }
    const double fzScale = high[0] - low[0];
    const double momentScale = std::max(high[1] - low[1], high[2] - low[2]);
    const std::size_t directions = points.size() / 3 / static_cast<std::size_t>(perDirection);
    double worst = 0.0;
    for (std::size_t i = 0; i < directions; ++i) {
        double largest = 0.0, total = 0.0;
        for (int j = 1; j < perDirection; ++j) {
            const double* a = &points[3 * (i * static_cast<std::size_t>(perDirection) + static_cast<std::size_t>(j) - 1)];
            const double fz = (a[3] - a[0]) / fzScale;
            const double mx = (a[4] - a[1]) / momentScale;
            const double my = (a[5] - a[2]) / momentScale;
            const double step = std::sqrt(fz * fz + mx * mx + my * my);
            largest = std::max(largest, step);
            total += step;
        }
        worst = std::max(worst, largest / (total / (perDirection - 1)));
    }
    return worst;
}

}  // namespace

// Every direction's largest step is at most 2.5 times its mean step, in
// sections of one row of bars and of many, at few divisions and at many.
// A pilot that halves its short steps instead of its long ones, or that
// stops halving the steps whose pace differs from their neighbours', leaves
// longer steps.
TEST(VelboDirectionCurve, EveryDirectionsLargestStepIsAtMostTwoAndAHalfMeanSteps)
{
    StreamCapture capture;
    struct Build {
        int degreeDivision, ratioDivision;
    };
    std::vector<direction_sections::Layout> layouts = direction_sections::pivotLayouts();
    const std::vector<direction_sections::Layout>& many = direction_sections::manyBarLayouts();
    layouts.insert(layouts.end(), many.begin(), many.end());
    for (const direction_sections::Layout& layout : layouts) {
        for (const Build b : {Build{2, 5}, Build{2, 13}, Build{3, 50}, Build{2, 400}, Build{1, 5000}}) {
            SCOPED_TRACE(layout.name + " at " + std::to_string(b.degreeDivision) + "/" +
                         std::to_string(b.ratioDivision));
            direction_sections::Section s(layout);
            VelboSecDeformRC d(s.model.get());
            const std::unique_ptr<VelboInteractionPoints> set(
                d.interactionSurface(b.degreeDivision, b.ratioDivision, VelboSecDeformRC::ISO_UNIFORM));
            ASSERT_NE(set, nullptr);
            EXPECT_LE(worstSpacing(direction_sections::pointsOf(*set), b.ratioDivision + 1), 2.5);
        }
    }
    // The column of 91 bars in a line at 20,000 divisions.
    direction_sections::Section column(many.front());
    VelboSecDeformRC d(column.model.get());
    const std::unique_ptr<VelboInteractionPoints> set(d.interactionSurface(1, 20000, VelboSecDeformRC::ISO_UNIFORM));
    ASSERT_NE(set, nullptr);
    EXPECT_LE(worstSpacing(direction_sections::pointsOf(*set), 20001), 2.5);
}

// The one measure of every direction of a domain: Fz over its range, both
// moments over the larger of their two ranges.
TEST(VelboDirectionCurve, MeasuredInTheRangeOfFzAndTheLargerRangeOfTheMoments)
{
    // Two curves of planes (Fz, Mx, My): the extent of both.
    const VelboStrainPath p = beamPath();
    const auto curveOf = [&p](double fz, double mx, double my) {
        VelboDirectionCurve curve(4);
        EXPECT_TRUE(curve.take(p, {}, [&](double ratio, double* point) {
            point[0] = fz * ratio;
            point[1] = mx * ratio;
            point[2] = my * ratio;
            return true;
        }));
        return curve;
    };
    const VelboDirectionCurve a = curveOf(-300.0, 40.0, 10.0);
    const VelboDirectionCurve b = curveOf(100.0, -20.0, -70.0);
    VelboDirectionCurve::Extent extent;
    extent.widen(a);
    extent.widen(b);
    const VelboDirectionCurve::Scale scale = extent.scale();
    EXPECT_DOUBLE_EQ(scale.fz, 400.0);
    // Mx spans 60, My 80.
    EXPECT_DOUBLE_EQ(scale.moment, 80.0);

    // A range of nothing is left out: its forces do not count.
    VelboDirectionCurve::Extent flat;
    flat.widen(curveOf(-300.0, 0.0, 0.0));
    EXPECT_DOUBLE_EQ(flat.scale().fz, 300.0);
    EXPECT_EQ(flat.scale().moment, 0.0);
    EXPECT_EQ(VelboDirectionCurve::Extent().scale().fz, 0.0);
}

TEST(VelboDirectionCurve, PilotAsksForPlanesOfThePathAndStopsAtAFailure)
{
    const VelboStrainPath p = beamPath();
    for (const int ratioDivision : {2, 50, 20000}) {
        SCOPED_TRACE(ratioDivision);
        // The planes it asks for lie on the path, the ends among them, and
        // their number stays within the room made for them.
        VelboCurveTurns turns({-0.002, 0.002}, 1, VelboDirectionCurve::turns(ratioDivision), {0.0});
        turns.find(p, {{460.0, 300.0}});
        VelboDirectionCurve curve(ratioDivision);
        std::vector<double> asked;
        ASSERT_TRUE(curve.take(p, turns.positions(), [&](double ratio, double* point) {
            asked.push_back(ratio);
            return planeForces(p, ratio, point);
        }));
        EXPECT_EQ(static_cast<int>(asked.size()), curve.size());
        EXPECT_LE(curve.size(), VelboDirectionCurve::room(ratioDivision));
        EXPECT_TRUE(std::all_of(asked.begin(), asked.end(), [](double r) { return r >= 0.0 && r <= 1.0; }));
        EXPECT_EQ(std::count(asked.begin(), asked.end(), 0.0), 1);
        EXPECT_EQ(std::count(asked.begin(), asked.end(), 1.0), 1);
        // The ends of the direction are the pilot's first and last planes.
        double forces[3] = {0.0, 0.0, 0.0};
        VelboDirectionCurve::Extent extent;
        extent.widen(curve);
        curve.measure(extent.scale());
        ASSERT_TRUE(curve.endForces(1.0, forces));
        double expected[3];
        planeForces(p, 1.0, expected);
        EXPECT_EQ(forces[0], expected[0]);
        EXPECT_EQ(forces[1], expected[1]);
        EXPECT_FALSE(curve.endForces(0.5, forces));
        // The measured curve runs from uniform tension to uniform compression.
        std::size_t step = 0;
        EXPECT_EQ(curve.ratioAtShare(0.0, step), 0.0);
        EXPECT_EQ(curve.ratioAtShare(1.0, step), 1.0);
    }

    // A plane that cannot be made ends the pilot with false, at once.
    VelboDirectionCurve curve(50);
    int asked = 0;
    EXPECT_FALSE(curve.take(p, {}, [&](double ratio, double* point) {
        ++asked;
        return asked < 3 && planeForces(p, ratio, point);
    }));
    EXPECT_EQ(asked, 3);
}

TEST(VelboDirectionCurve, PilotTakesAPlaneAtEveryTurnItIsGiven)
{
    const VelboStrainPath p = beamPath();
    // Three turns in the rebar pivot and one in the top-fibre pivot.
    const std::vector<double> turns = {0.2, 0.45, 0.7, 1.3};
    VelboDirectionCurve curve(50);
    std::vector<double> asked;
    ASSERT_TRUE(curve.take(p, turns, [&](double ratio, double* point) {
        asked.push_back(ratio);
        return planeForces(p, ratio, point);
    }));
    for (const double turn : turns) {
        SCOPED_TRACE(turn);
        const double ratio = turn < 1.0 ? p.ratioInStage(VelboStrainPath::STAGE_REBAR_PIVOT, turn)
                                        : p.ratioInStage(VelboStrainPath::STAGE_TOP_PIVOT, turn - 1.0);
        EXPECT_NE(std::find(asked.begin(), asked.end(), ratio), asked.end());
    }
}
