// The points of a domain are a continuous function of the section: rounding
// decides no choice of where they go. The 0 and the 360 degree directions,
// the same section turned twice, give the same points but for rounding,
// and a node or a bar moved by a rounding step moves no point further.
// Through the facade: sweeping a bar's depth or radius, a width or a law's
// value, across the places where the shape of a direction's path or curve
// changes and across wide ranges, the points move by no more than rounding
// between two values a rounding step apart, found by bisection where they
// jump if they jump anywhere; and every node coordinate, radius and law
// value of seeded random sections moved by a rounding step moves them no
// further.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "direction_sections.h"
#include "random_sections.h"
#include "stream_capture.h"
#include "velbocore/velbomodeler.h"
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

// ---------------------------------------------------------------------------
// Through the facade

namespace {

using random_sections::Section;

// The laws of a section, set through the facade: parabola-rectangle
// concrete and bilinear steel, N and mm, compression negative; by default
// with the values of the facade's own laws, C20/25 and B450C.
struct Laws {
    double fcd = 0.85 * -20.0 / 1.5, ec2 = -0.002, ecu = -0.0035;
    double fyd = 450.0 / 1.15, es = 210000.0, esu = 0.01;
};

// Fz, then Mx, then My of every point of the domain of the section with
// the laws at the build; empty, after a failed check, when it fails.
std::vector<double> facadePoints(const Section& section, const Laws& laws, const Build& b)
{
    StreamCapture quiet;
    VelboModeler modeler;
    random_sections::addTo(modeler, section);
    EXPECT_TRUE(modeler.addLawParaboleRectangle(1, "concrete", laws.fcd, laws.ec2, laws.ecu));
    EXPECT_TRUE(modeler.addLawBilinear(2, "steel", laws.fyd, laws.es, laws.esu));
    EXPECT_TRUE(modeler.setTrianglesLaw(1) && modeler.setCirclesLaw(2));
    if (!modeler.buildDomain(b.degreeDivision, b.ratioDivision, false)) {
        ADD_FAILURE() << "no domain of " << section.name << ": " << quiet.err();
        return {};
    }
    std::vector<double> points = modeler.fzVector();
    for (const VDouble& moments : {modeler.mxVector(), modeler.myVector()})
        points.insert(points.end(), moments.begin(), moments.end());
    return points;
}

// The most any component of any point moves from one domain to the other.
double largestMove(const std::vector<double>& a, const std::vector<double>& b)
{
    if (a.size() != b.size()) return HUGE_VAL;
    double most = 0.0;
    for (std::size_t k = 0; k < a.size(); ++k) most = std::max(most, std::fabs(a[k] - b[k]));
    return most;
}

std::string text(const Build& b)
{
    return "(" + std::to_string(b.degreeDivision) + ", " + std::to_string(b.ratioDivision) + ")";
}

std::string exact(double v)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.17g", v);
    return buffer;
}

// A section and its laws for each value of a swept quantity.
struct Sweep {
    std::string name;
    double low, high;
    std::function<void(double, Section&, Laws&)> at;
};

// Two neighbouring values of a sweep where the points jump, if they jump
// anywhere: the pair a bisection ends on, down to 1e-12 of the quantity or
// to neighbouring doubles.
struct Steepest {
    double low, high;
    std::vector<double> lowPoints, highPoints;
};

// A choice that flips at some value makes the points jump there by a fixed
// amount, however close the values, while their smooth move shrinks with
// the interval. Over a wide sweep, though, the smooth move between two of
// a few even values is far larger than a jump, and where the shape of the
// curves changes the move turns sharply. So the search takes each move
// less its trend, the slopes of the moves over the neighbouring even
// intervals joined linearly: where the move turns, its stray from the
// trend halves with the interval; where it jumps, the stray stays. Among
// all the intervals, the one whose move strays most is halved, kHalvings
// times over; then, from the one that strays most, the half that strays
// more, down to neighbouring values.
Steepest steepest(const Sweep& sweep, const Build& b)
{
    const auto pointsAt = [&](double v) {
        Section section;
        Laws laws;
        sweep.at(v, section, laws);
        return facadePoints(section, laws, b);
    };
    constexpr int kLook = 16;
    constexpr int kHalvings = 24;
    const double h = (sweep.high - sweep.low) / kLook;
    const auto valueAt = [&](int k) { return k == kLook ? sweep.high : sweep.low + h * k; };
    std::vector<std::vector<double>> points;
    for (int k = 0; k <= kLook; ++k) points.push_back(pointsAt(valueAt(k)));
    for (const std::vector<double>& p : points) {
        if (p.empty() || p.size() != points[0].size()) return {sweep.low, sweep.high, points[0], p};
    }

    // An interval within the even interval `even`, and how far its move
    // strays from that one's trend: the slopes at the middles of two other
    // even intervals i and j, its neighbours where it has both.
    struct Piece {
        Steepest ends;
        int even;
        double stray;
    };
    const auto piece = [&](int even, double x, std::vector<double> px, double y, std::vector<double> py) {
        const int i = even == 0 ? 1 : even == kLook - 1 ? even - 2 : even - 1;
        const int j = even == 0 ? 2 : even == kLook - 1 ? even - 1 : even + 1;
        const double at = (0.5 * (x + y) - (sweep.low + h * (i + 0.5))) / (h * (j - i));
        double most = 0.0;
        for (std::size_t c = 0; c < px.size(); ++c) {
            const double slopeI = (points[i + 1][c] - points[i][c]) / h;
            const double slopeJ = (points[j + 1][c] - points[j][c]) / h;
            const double trend = (y - x) * (slopeI + at * (slopeJ - slopeI));
            most = std::max(most, std::fabs(py[c] - px[c] - trend));
        }
        return Piece{{x, y, std::move(px), std::move(py)}, even, most};
    };
    // The two halves of a piece.
    const auto halves = [&](const Piece& p) {
        const double middle = p.ends.low + 0.5 * (p.ends.high - p.ends.low);
        std::vector<double> pm = pointsAt(middle);
        return std::make_pair(piece(p.even, p.ends.low, p.ends.lowPoints, middle, pm),
                              piece(p.even, middle, pm, p.ends.high, p.ends.highPoints));
    };
    const auto split = [](const Steepest& s) {
        const double middle = s.low + 0.5 * (s.high - s.low);
        return middle > s.low && middle < s.high &&
               s.high - s.low > 1e-12 * std::max(std::fabs(s.low), std::fabs(s.high));
    };
    std::vector<Piece> pieces;
    for (int k = 0; k < kLook; ++k) pieces.push_back(piece(k, valueAt(k), points[k], valueAt(k + 1), points[k + 1]));
    const auto worst = [&pieces] {
        return std::max_element(pieces.begin(), pieces.end(),
                                [](const Piece& a, const Piece& b) { return a.stray < b.stray; });
    };
    for (int n = 0; n < kHalvings; ++n) {
        const auto most = worst();
        if (!split(most->ends)) break;
        auto [first, second] = halves(*most);
        *most = std::move(first);
        pieces.push_back(std::move(second));
    }
    Piece p = *worst();
    while (split(p.ends)) {
        auto [first, second] = halves(p);
        p = first.stray >= second.stray ? std::move(first) : std::move(second);
    }
    return p.ends;
}

Section withBars(Section s, std::string name, std::vector<random_sections::Bar> bars)
{
    s.name = std::move(name);
    s.bars = std::move(bars);
    return s;
}

// The sections of the sweeps. A beam 500 high, 300 wide unless given, with
// three bars of radius 10 at y = 50 and three at y = 450, x = 50, 150 and
// 250.
Section bothFacesBeam(double width = 300.0)
{
    return withBars(random_sections::rectangle(width, 500), "beam with bars on both faces",
                    {{50, 50, 10}, {150, 50, 10}, {250, 50, 10}, {50, 450, 10}, {150, 450, 10}, {250, 450, 10}});
}

// The 300 x 500 beam with the bars of one face only, at y = barsY.
Section oneFaceBeam(double barsY)
{
    return withBars(random_sections::rectangle(300, 500), "beam with bars on one face",
                    {{50, barsY, 10}, {150, barsY, 10}, {250, barsY, 10}});
}

// The 300 x 500 beam with the bars at y = 50 of the radius given.
Section beamWithATopRow(double radius)
{
    return withBars(random_sections::rectangle(300, 500), "beam with a top row",
                    {{50, 450, 10}, {150, 450, 10}, {250, 450, 10}, {50, 50, radius}, {150, 50, radius},
                     {250, 50, radius}});
}

// A 950 x 160 flange on a 180 x 680 web, with two bars of radius 5 in the
// top corners of the flange, 30 from its ends.
Section teeWithTopBars(double depth)
{
    return withBars(random_sections::flanged(950, 160, 385, 565, 840), "T with two bars at the top",
                    {{30, depth, 5}, {920, depth, 5}});
}

// The quantities swept, each giving the section and its laws at a value.
using Family = std::function<void(double, Section&, Laws&)>;
const Family kDepthOfOneFace = [](double y, Section& s, Laws&) { s = oneFaceBeam(y); };
const Family kTopRow = [](double r, Section& s, Laws&) { s = beamWithATopRow(r); };
const Family kTeeBars = [](double depth, Section& s, Laws&) { s = teeWithTopBars(depth); };
const Family kWidth = [](double w, Section& s, Laws&) { s = bothFacesBeam(w); };
const Family kFyd = [](double v, Section& s, Laws& laws) {
    s = bothFacesBeam();
    laws.fyd = v;
    laws.es = 200000.0;
};
const Family kEc2 = [](double v, Section& s, Laws& laws) {
    s = bothFacesBeam();
    laws.ec2 = v;
};
const Family kFcd = [](double v, Section& s, Laws& laws) {
    s = oneFaceBeam(450);
    laws.fcd = v;
};
const Family kEcu = [](double v, Section& s, Laws& laws) {
    s = bothFacesBeam();
    laws.ecu = v;
};
const Family kEsu = [](double v, Section& s, Laws& laws) {
    s = oneFaceBeam(450);
    laws.esu = v;
};

// Sweeps across values where the shape of some direction's path or curve
// changes.
const std::vector<Sweep>& sweepsAcrossChanges()
{
    static const std::vector<Sweep> sweeps = {
        // Turned by 180 degrees, bars 55 to 60 below the top of the beam,
        // far above the depth of the interior pivot: where they yield in
        // compression moves along the top-fibre pivot.
        {"the depth of the bars of a beam with bars on one face", 440.0, 445.0, kDepthOfOneFace},
        // The top row grows from 0.36 to 0.44 of the bottom row's area:
        // the weights of the pilot's steps shift.
        {"the radius of the top row of a beam", 6.0, 6.6, kTopRow},
        // A strain span of a few mm under the top of a T 840 high.
        {"the depth of two bars at the top of a T's flange", 5.0, 12.0, kTeeBars},
        // In the direction that puts the face x = 0 on top, the lowest bars,
        // at x = 250, lie at the depth of the interior pivot, 3/7 of the
        // width, when the width is 583.3: on one side that stage is measured
        // in the bars' strain, on the other in the strain at the bottom of
        // the concrete.
        {"the width of a beam", 570.0, 600.0, kWidth},
        // The bars' yield strain passes ec2 at fyd = 400.
        {"the steel's fyd, with Es 200000", 380.0, 440.0, kFyd},
        // ec2 passes the bars' yield strain, 0.00186, and moves the depth
        // of the interior pivot.
        {"the concrete's ec2", -0.0022, -0.0017, kEc2},
        // The concrete's share of the forces, against the bars'.
        {"the concrete's fcd", -14.0, -10.0, kFcd},
    };
    return sweeps;
}

// Sweeps across wide ranges of ordinary values, where the weights of the
// pilot's steps take many values: a choice that flips at some weight flips
// somewhere here.
const std::vector<Sweep>& wideSweeps()
{
    static const std::vector<Sweep> sweeps = {
        {"the depth of the bars of a beam with bars on one face", 260.0, 480.0, kDepthOfOneFace},
        {"the radius of the top row of a beam", 5.0, 16.0, kTopRow},
        {"the depth of two bars at the top of a T's flange", 5.0, 150.0, kTeeBars},
        {"the width of a beam", 280.0, 1000.0, kWidth},
        {"the steel's fyd, with Es 200000", 300.0, 550.0, kFyd},
        {"the concrete's ec2", -0.003, -0.0015, kEc2},
        {"the concrete's fcd", -30.0, -8.0, kFcd},
        // The ultimate strains move where in the rebar pivot the top of the
        // concrete starts to carry stress, and the depth of the interior
        // pivot.
        {"the concrete's ecu", -0.0045, -0.0025, kEcu},
        {"the steel's esu", 0.005, 0.02, kEsu},
    };
    return sweeps;
}

}  // namespace

TEST(VelboModelerDomainContinuity, WhereASweptQuantityMovesThePointsMostTheyMoveByNoMoreThanRounding)
{
    // The pilot's planes, and so the weights of its steps, change with the
    // ratio division.
    const std::pair<std::vector<Sweep>, std::vector<Build>> groups[] = {
        {sweepsAcrossChanges(), {{2, 50}, {4, 5}, {1, 400}, {2, 7}}},
        {wideSweeps(), {{2, 50}, {4, 5}, {1, 120}}},
    };
    for (const auto& [sweeps, builds] : groups) {
        for (const Sweep& sweep : sweeps) {
            for (const Build& b : builds) {
                SCOPED_TRACE(sweep.name + " from " + exact(sweep.low) + " to " + exact(sweep.high) + " at " +
                             text(b));
                const Steepest s = steepest(sweep, b);
                ASSERT_FALSE(s.lowPoints.empty());
                double largest = 0.0;
                for (const double v : s.lowPoints) largest = std::max(largest, std::fabs(v));
                EXPECT_LE(largestMove(s.lowPoints, s.highPoints), 1e-9 * largest)
                    << "between " << exact(s.low) << " and " << exact(s.high);
            }
        }
    }
}

TEST(VelboModelerDomainContinuity, EveryValueOfRandomSectionsMovedByARoundingStepMovesNoPointFurther)
{
    random_sections::Generator generator(4711);
    for (int n = 0; n < 3; ++n) {
        const Section section = generator.next();
        double size = 0.0;
        for (const random_sections::Point& p : section.nodes) size = std::max({size, p.x, p.y});
        // Every value a user gives, by where it lies in a copy of the
        // section and its laws.
        struct Value {
            std::string name;
            std::function<double&(Section&, Laws&)> in;
        };
        std::vector<Value> values;
        for (std::size_t k = 0; k < section.nodes.size(); ++k) {
            const std::string node = "node " + std::to_string(k + 1);
            values.push_back({node + " x", [k](Section& s, Laws&) -> double& { return s.nodes[k].x; }});
            values.push_back({node + " y", [k](Section& s, Laws&) -> double& { return s.nodes[k].y; }});
        }
        for (std::size_t k = 0; k < section.bars.size(); ++k) {
            const std::string bar = "bar " + std::to_string(k + 1);
            values.push_back({bar + " x", [k](Section& s, Laws&) -> double& { return s.bars[k].x; }});
            values.push_back({bar + " y", [k](Section& s, Laws&) -> double& { return s.bars[k].y; }});
            values.push_back({bar + " radius", [k](Section& s, Laws&) -> double& { return s.bars[k].radius; }});
        }
        values.push_back({"fcd", [](Section&, Laws& l) -> double& { return l.fcd; }});
        values.push_back({"ec2", [](Section&, Laws& l) -> double& { return l.ec2; }});
        values.push_back({"ecu", [](Section&, Laws& l) -> double& { return l.ecu; }});
        values.push_back({"fyd", [](Section&, Laws& l) -> double& { return l.fyd; }});
        values.push_back({"Es", [](Section&, Laws& l) -> double& { return l.es; }});
        values.push_back({"esu", [](Section&, Laws& l) -> double& { return l.esu; }});

        for (const Build b : {Build{3, 7}, Build{1, 400}}) {
            const std::vector<double> points = facadePoints(section, Laws{}, b);
            ASSERT_FALSE(points.empty());
            const double tolerance = 1e-9 * largest(points);
            for (const Value& value : values) {
                Section moved = section;
                Laws laws;
                double& v = value.in(moved, laws);
                // Up or down by 1e-12 of itself; a coordinate at 0 by 1e-12
                // of the section's size.
                v += (generator.chance(0.5) ? 1e-12 : -1e-12) * (v == 0.0 ? size : std::fabs(v));
                EXPECT_LE(largestMove(facadePoints(moved, laws, b), points), tolerance)
                    << section.name << ", " << value.name << " moved, at " << text(b);
            }
        }
    }
}
