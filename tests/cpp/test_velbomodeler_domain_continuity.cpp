// The points of a domain are a continuous function of the section: rounding
// decides no choice of where they go. The 0 and the 360 degree directions,
// the same section turned twice, give the same points but for rounding,
// and a node or a bar moved by a rounding step moves no point further.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "direction_sections.h"
#include "stream_capture.h"
#include "velbocore/velbointeractionpoints.h"
#include "velbocore/velbosecdeformrc.h"

using direction_sections::Layout;

namespace {

struct Build {
    int degreeDivision, ratioDivision;
};

// The sections of the checks: rows of equal weight, a symmetric one, the
// tee with flange bars, the column of 91 bars in a line and the beam with
// bars on one face.
std::vector<Layout> layouts()
{
    const std::vector<Layout>& pivot = direction_sections::pivotLayouts();
    const std::vector<Layout>& many = direction_sections::manyBarLayouts();
    return {direction_sections::equalRows(), pivot[0], pivot[2], many[0], pivot[1]};
}

std::vector<double> domainOf(const Layout& layout, const Build& b)
{
    direction_sections::Section s(layout);
    VelboSecDeformRC d(s.model.get());
    const std::unique_ptr<VelboInteractionPoints> set(
        d.interactionSurface(b.degreeDivision, b.ratioDivision, VelboSecDeformRC::ISO_UNIFORM));
    EXPECT_NE(set, nullptr);
    return set ? direction_sections::pointsOf(*set) : std::vector<double>();
}

double largest(const std::vector<double>& points)
{
    double most = 0.0;
    for (const double v : points) most = std::max(most, std::fabs(v));
    return most;
}

// The size of a layout: the larger side of the box of its nodes.
double sizeOf(const Layout& layout)
{
    double low[2] = {HUGE_VAL, HUGE_VAL}, high[2] = {-HUGE_VAL, -HUGE_VAL};
    for (const direction_sections::Point2& p : layout.nodes) {
        low[0] = std::min(low[0], p.x), high[0] = std::max(high[0], p.x);
        low[1] = std::min(low[1], p.y), high[1] = std::max(high[1], p.y);
    }
    return std::max(high[0] - low[0], high[1] - low[1]);
}

}  // namespace

TEST(VelboModelerDomainContinuity, TheFirstAndTheLastDirectionAgree)
{
    StreamCapture capture;
    for (const Layout& layout : layouts()) {
        for (const Build b : {Build{1, 5}, Build{4, 50}, Build{2, 400}}) {
            SCOPED_TRACE(layout.name + " at " + std::to_string(b.degreeDivision) + "/" +
                         std::to_string(b.ratioDivision));
            const std::vector<double> points = domainOf(layout, b);
            const std::size_t perDirection = static_cast<std::size_t>(b.ratioDivision) + 1;
            const std::size_t last = 3 * perDirection * (4 * static_cast<std::size_t>(b.degreeDivision));
            ASSERT_EQ(points.size(), last + 3 * perDirection);
            const double tolerance = 1e-9 * largest(points);
            for (std::size_t k = 0; k < 3 * perDirection; ++k) {
                ASSERT_NEAR(points[last + k], points[k], tolerance) << "point " << k / 3 << " component " << k % 3;
            }
        }
    }
}

TEST(VelboModelerDomainContinuity, ANodeOrABarMovedByARoundingStepMovesNoPointFurther)
{
    StreamCapture capture;
    for (const Layout& layout : layouts()) {
        const double step = 1e-12 * sizeOf(layout);
        // A corner of the concrete moved down, the first bar moved across,
        // the last bar moved down and across.
        const std::vector<std::pair<std::string, std::function<void(Layout&)>>> moves = {
            {"corner", [step](Layout& l) { l.nodes[2].y += step; }},
            {"first bar", [step](Layout& l) { l.bars.front().x += step; }},
            {"last bar", [step](Layout& l) { l.bars.back().x -= step, l.bars.back().y += step; }},
        };
        for (const Build b : {Build{1, 5}, Build{4, 50}, Build{1, 2000}}) {
            const std::vector<double> points = domainOf(layout, b);
            const double tolerance = 1e-9 * largest(points);
            for (const auto& [what, move] : moves) {
                SCOPED_TRACE(layout.name + ", " + what + " moved, at " + std::to_string(b.degreeDivision) + "/" +
                             std::to_string(b.ratioDivision));
                Layout moved = layout;
                move(moved);
                const std::vector<double> again = domainOf(moved, b);
                ASSERT_EQ(again.size(), points.size());
                for (std::size_t k = 0; k < points.size(); ++k) {
                    ASSERT_NEAR(again[k], points[k], tolerance) << "point " << k / 3 << " component " << k % 3;
                }
            }
        }
    }
}
