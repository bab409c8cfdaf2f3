// Where a direction's curve turns: the top of the concrete leaving its
// stress-free strains, and bars passing the limits of their law, a few of
// the bars' turns taken at even shares of their weight.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "default_limits.h"
#include "velbocore/velbocurveturns.h"
#include "velbocore/velbostrainpath.h"

namespace {

constexpr double kYield = 391.304347826087 / 200000.0;

// Concrete from 0 to 500, bars from 40 down to 460.
VelboStrainPath beamPath()
{
    return VelboStrainPath(defaultLimits(), {0.0, 500.0, 40.0, 460.0});
}

// The strain at depth of the plane at position (stage + fraction).
double strainAt(const VelboStrainPath& p, double position, double depth)
{
    const int stage = std::min(static_cast<int>(position), VelboStrainPath::kStages - 1);
    double xTop = 0.0, xBot = 0.0;
    p.plane(p.ratioInStage(static_cast<VelboStrainPath::Stage>(stage), position - stage), &xTop, &xBot);
    return xTop + (xBot - xTop) * (depth / 460.0);
}

}  // namespace

TEST(VelboCurveTurns, TheConcreteTurnsWhereItsTopLeavesTension)
{
    const VelboStrainPath p = beamPath();
    // No bar: the one turn of the concrete, where the top strain is 0.
    VelboCurveTurns turns({-kYield, kYield}, 0, 8, {-0.002, 0.0});
    turns.find(p, {});
    ASSERT_EQ(turns.positions().size(), 1u);
    EXPECT_NEAR(strainAt(p, turns.positions()[0], 0.0), 0.0, 1e-15);
    // A law without limits has no such turn.
    VelboCurveTurns none({-kYield, kYield}, 0, 8, {});
    none.find(p, {});
    EXPECT_TRUE(none.positions().empty());
}

TEST(VelboCurveTurns, BarsTurnWhereTheyPassTheLimitsOfTheirLaw)
{
    const VelboStrainPath p = beamPath();
    // One bar at the bottom, 8 shares: both its turns (tension and
    // compression yield), with the concrete's, in order.
    VelboCurveTurns turns({-kYield, kYield}, 1, 8, {0.0});
    turns.find(p, {{460.0, 300.0}});
    const std::vector<double>& at = turns.positions();
    ASSERT_EQ(at.size(), 3u);
    EXPECT_TRUE(std::is_sorted(at.begin(), at.end()));
    int yields = 0;
    for (const double position : at) {
        const double strain = strainAt(p, position, 460.0);
        yields += std::fabs(std::fabs(strain) - kYield) < 1e-12;
    }
    EXPECT_EQ(yields, 2);
}

TEST(VelboCurveTurns, SharesGoToTheBarsThatMoveTheCurveMost)
{
    const VelboStrainPath p = beamPath();
    // A heavy row at the bottom and ten light bars spread over the depth:
    // with two shares, the heavy row's turns take them both.
    std::vector<VelboCurveTurns::Bar> bars = {{460.0, 3000.0}};
    for (int k = 0; k < 10; ++k) bars.push_back({60.0 + 35.0 * k, 10.0});
    VelboCurveTurns turns({-kYield, kYield}, bars.size(), 2, {});
    turns.find(p, bars);
    ASSERT_FALSE(turns.positions().empty());
    for (const double position : turns.positions()) {
        EXPECT_NEAR(std::fabs(strainAt(p, position, 460.0)), kYield, 1e-12) << position;
    }
    // Equal bars share the shares; no share lands on the boundary between
    // two of them, so a turn a rounding step away takes none from another.
    std::vector<VelboCurveTurns::Bar> equal;
    for (int k = 0; k < 4; ++k) equal.push_back({100.0 + 100.0 * k, 100.0});
    VelboCurveTurns four({-kYield, kYield}, equal.size(), 4, {});
    four.find(p, equal);
    std::vector<VelboCurveTurns::Bar> nudged = equal;
    nudged[1].y = std::nextafter(nudged[1].y, 1000.0);
    VelboCurveTurns fourNudged({-kYield, kYield}, nudged.size(), 4, {});
    fourNudged.find(p, nudged);
    ASSERT_EQ(four.positions().size(), fourNudged.positions().size());
    for (std::size_t k = 0; k < four.positions().size(); ++k) {
        EXPECT_NEAR(four.positions()[k], fourNudged.positions()[k], 1e-12) << k;
    }
}
