// Where the points of a domain sit along the curves of their directions,
// through the facade: at even steps of each curve's length, whatever the
// section (seeded random rectangles, T and L sections, and beams whose bars
// make the curves turn sharply) and the number of points; in the order of
// the curve, Fz never rising with the default laws even when a bar lies
// several concrete heights below the concrete; and, with laws under which
// Fz rises along the curve, still on the curve and in its order.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "direction_sections.h"
#include "random_sections.h"
#include "stream_capture.h"
#include "velbocore/velbomodeler.h"

using random_sections::Section;

namespace {

// Laws given through the facade: parabola-rectangle concrete and bilinear
// steel, N and mm, compression negative.
struct Laws {
    double fcd, ec2, ecu;
    double fyd, es, esu;
};

// Bars whose yield strain, 434.783 / 200000 = 0.00217, lies beyond the
// concrete's ec2: in the interior pivot the bars near the top come back
// from yield to the strain of uniform compression, and Fz rises.
constexpr Laws kLateYield{-11.333, -0.002, -0.0035, 434.783, 200000.0, 0.01};

struct Build {
    int degreeDivision, ratioDivision;
};

std::string text(const Build& b)
{
    return "(" + std::to_string(b.degreeDivision) + ", " + std::to_string(b.ratioDivision) + ")";
}

// A domain as the facade gives it, direction by direction.
struct Domain {
    int directions = 0;
    int perDirection = 0;
    VDouble fz, mx, my;
    // What a step's Fz and moments are divided by: the domain's Fz range
    // and the larger of its two moment ranges.
    double fzScale = 0.0, momentScale = 0.0;

    std::size_t at(int direction, int j) const
    {
        return static_cast<std::size_t>(direction) * static_cast<std::size_t>(perDirection) +
               static_cast<std::size_t>(j);
    }
    // The length of the step from point a to point b, in the domain's scale.
    double step(std::size_t a, std::size_t b) const
    {
        const double f = (fz[b] - fz[a]) / fzScale;
        const double x = (mx[b] - mx[a]) / momentScale;
        const double y = (my[b] - my[a]) / momentScale;
        return std::sqrt(f * f + x * x + y * y);
    }
};

double rangeOf(const VDouble& v)
{
    const auto [low, high] = std::minmax_element(v.begin(), v.end());
    return *high - *low;
}

// The domain of the section at the build, with the default laws or those
// given; an empty one, after a failed check, when the build fails.
Domain domainOf(const Section& section, const Build& b, const Laws* laws = nullptr)
{
    StreamCapture quiet;
    VelboModeler modeler;
    random_sections::addTo(modeler, section);
    if (laws) {
        EXPECT_TRUE(modeler.addLawParaboleRectangle(1, "concrete", laws->fcd, laws->ec2, laws->ecu));
        EXPECT_TRUE(modeler.addLawBilinear(2, "steel", laws->fyd, laws->es, laws->esu));
        EXPECT_TRUE(modeler.setTrianglesLaw(1));
        EXPECT_TRUE(modeler.setCirclesLaw(2));
    }
    Domain d;
    if (!modeler.buildDomain(b.degreeDivision, b.ratioDivision, false)) {
        ADD_FAILURE() << "no domain at " << text(b) << ": " << quiet.err();
        return d;
    }
    d.directions = 4 * b.degreeDivision + 1;
    d.perDirection = b.ratioDivision + 1;
    d.fz = modeler.fzVector();
    d.mx = modeler.mxVector();
    d.my = modeler.myVector();
    EXPECT_EQ(d.fz.size(), d.at(d.directions, 0));
    d.fzScale = rangeOf(d.fz);
    d.momentScale = std::max(rangeOf(d.mx), rangeOf(d.my));
    return d;
}

// The direction whose largest step is the largest share of its mean step,
// and that share.
struct Spacing {
    int direction = -1;
    double worst = 0.0;
};

Spacing spacingOf(const Domain& d)
{
    Spacing s;
    for (int i = 0; i < d.directions; ++i) {
        double sum = 0.0, largest = 0.0;
        for (int j = 1; j < d.perDirection; ++j) {
            const double step = d.step(d.at(i, j - 1), d.at(i, j));
            sum += step;
            largest = std::max(largest, step);
        }
        const double share = largest / (sum / (d.perDirection - 1));
        if (!(share <= s.worst)) s = {i, share};
    }
    return s;
}

// The most a direction's largest step may be of its mean step.
constexpr double kSpacing = 2.5;

void expectEvenSteps(const Section& section, const Build& b, const Laws* laws = nullptr)
{
    const Domain d = domainOf(section, b, laws);
    if (d.directions == 0) return;
    const Spacing s = spacingOf(d);
    EXPECT_LE(s.worst, kSpacing) << section.name << " at " << text(b) << ": direction " << s.direction;
}

// The point of `coarse` that does not lie on the polyline of the same
// direction of `dense` after the one before it (or at it), if any: -1 when
// every point of the direction follows the curve in its order. A point is
// on the polyline within the largest step of the dense direction, the most
// the curve can stray from its chords there; it is found on the first run
// of segments that close to it, starting a step before the last one found.
int firstOutOfOrder(const Domain& coarse, const Domain& dense, int direction)
{
    const double fzScale = dense.fzScale, momentScale = dense.momentScale;
    const auto scaled = [&](const Domain& d, std::size_t k) {
        return std::array<double, 3>{d.fz[k] / fzScale, d.mx[k] / momentScale, d.my[k] / momentScale};
    };
    std::vector<std::array<double, 3>> curve;
    double tolerance = 0.0;
    for (int j = 0; j < dense.perDirection; ++j) {
        curve.push_back(scaled(dense, dense.at(direction, j)));
        if (j > 0) tolerance = std::max(tolerance, dense.step(dense.at(direction, j - 1), dense.at(direction, j)));
    }
    // The distance from p to segment m of the curve.
    const auto distance = [&](const std::array<double, 3>& p, std::size_t m) {
        const std::array<double, 3>& a = curve[m];
        const std::array<double, 3>& b = curve[m + 1];
        double along = 0.0, length = 0.0;
        for (int c = 0; c < 3; ++c) {
            along += (p[c] - a[c]) * (b[c] - a[c]);
            length += (b[c] - a[c]) * (b[c] - a[c]);
        }
        const double t = length > 0.0 ? std::clamp(along / length, 0.0, 1.0) : 0.0;
        double square = 0.0;
        for (int c = 0; c < 3; ++c) {
            const double off = p[c] - (a[c] + t * (b[c] - a[c]));
            square += off * off;
        }
        return std::sqrt(square);
    };
    std::size_t segment = 0;
    for (int j = 0; j < coarse.perDirection; ++j) {
        const std::array<double, 3> p = scaled(coarse, coarse.at(direction, j));
        std::size_t m = segment > 0 ? segment - 1 : 0;
        while (m + 1 < curve.size() && !(distance(p, m) <= tolerance)) ++m;
        if (m + 1 == curve.size()) return j;
        // The nearest segment of that run.
        std::size_t nearest = m;
        for (; m + 1 < curve.size() && distance(p, m) <= tolerance; ++m) {
            if (distance(p, m) < distance(p, nearest)) nearest = m;
        }
        segment = nearest;
    }
    return -1;
}

// --- The sections ---------------------------------------------------------

// A width x height beam with rows of bars from `inset` to width - inset.
struct Row {
    int count;
    double radius, y, inset;
};
Section beam(const std::string& name, double width, double height, const std::vector<Row>& rows)
{
    Section s = random_sections::rectangle(width, height);
    s.name = name;
    for (const Row& r : rows) random_sections::addRow(s, r.count, r.radius, r.inset, r.y, width - r.inset, r.y);
    return s;
}

// The 300 x 500 beam with three bars of radius 10 at 50 above its bottom
// face: turned by 180 degrees its bars lie 50 below the top, far above the
// depth of the interior pivot.
Section oneFaceBeam(double barsY = 450.0)
{
    return beam("300 x 500 beam with bars on one face", 300, 500, {{3, 10, barsY, 50}});
}

// A 950 x 160 flange on a 180 x 680 web, two bars of radius 5 at `depth`
// below the top of the flange, 30 from its ends: at 0 degrees the whole
// strain span is a few mm high.
Section teeWithTopBars(double depth = 8.0)
{
    Section s = random_sections::flanged(950, 160, 385, 565, 840);
    s.name = "T 950 x 160 on 180 x 680 with two bars at the top of its flange";
    s.bars = {{30, depth, 5}, {920, depth, 5}};
    return s;
}

// The column of 91 bars in a line of the direction tests.
Section columnOfBarsInALine()
{
    const direction_sections::Layout& layout = direction_sections::manyBarLayouts()[0];
    Section s;
    s.name = layout.name;
    for (const direction_sections::Point2& p : layout.nodes) s.nodes.push_back({p.x, p.y});
    for (const auto& t : layout.triangles) s.triangles.push_back({t[0], t[1], t[2]});
    for (const direction_sections::Bar& b : layout.bars) s.bars.push_back({b.x, b.y, b.radius});
    return s;
}

// Beams whose curves turn sharply where rows of bars yield, one after the
// other, and the sections above.
std::vector<Section> namedSections()
{
    return {
        beam("485 x 350 beam, 8 bars of radius 12 at the top and 14 of radius 9 at the bottom", 485, 350,
             {{8, 12, 40, 40}, {14, 9, 310, 40}}),
        beam("500 x 300 beam, seven bars of radius 16 at y = 33 and six at y = 263", 500, 300,
             {{7, 16, 33, 33}, {6, 16, 263, 37}}),
        oneFaceBeam(),
        teeWithTopBars(),
        columnOfBarsInALine(),
    };
}

std::vector<Section> randomSections(std::uint64_t seed, int count)
{
    random_sections::Generator generator(seed);
    std::vector<Section> sections;
    for (int k = 0; k < count; ++k) sections.push_back(generator.next());
    return sections;
}

const std::vector<Build> kSpacingBuilds = {{2, 5}, {3, 17}, {4, 50}, {2, 100}, {1, 1000}, {1, 5000}};

}  // namespace

// --- Spacing --------------------------------------------------------------

TEST(VelboModelerDomainPlacement, EveryStepIsAtMostTwoAndAHalfMeanStepsOnNamedSections)
{
    for (const Section& section : namedSections()) {
        for (const Build& b : kSpacingBuilds) expectEvenSteps(section, b);
        // Many points a direction: a step of the length measured wrongly
        // shows most here.
        expectEvenSteps(section, {1, 20000});
    }
}

TEST(VelboModelerDomainPlacement, EveryStepIsAtMostTwoAndAHalfMeanStepsOnRandomSections)
{
    const std::vector<Section> sections = randomSections(20240601, 50);
    for (const Section& section : sections) {
        for (const Build& b : kSpacingBuilds) expectEvenSteps(section, b);
    }
    for (std::size_t k = 0; k < 2; ++k) expectEvenSteps(sections[k], {1, 20000});
}

// --- Bars far below the concrete ------------------------------------------

TEST(VelboModelerDomainPlacement, BarsFarBelowTheConcreteKeepFzFallingAndThePointsInOrder)
{
    // A 300 x 500 beam with a bar of radius 10 lying 4, 5 and 6 concrete
    // heights below its bottom face, and bars near both faces or the top
    // one only, so that every direction has a bar below the top of the
    // concrete. In the directions where the far bar is the lowest, the
    // plane that puts the strain of uniform compression at the interior
    // pivot's depth comes before the top reaches the concrete's ultimate
    // strain: the path skips the top-fibre pivot, and still runs from
    // uniform tension to uniform compression, each fibre compressed further
    // or kept on a flat piece of its law, so Fz never rises. Each point lies
    // on the curve of a dense build of its direction, after the one before
    // it: the ratios never fall, where Fz stays flat too.
    struct Case {
        std::string name;
        std::vector<Row> rows;
        int heightsBelow;
    };
    std::vector<Case> cases;
    for (const int heights : {4, 5, 6}) {
        cases.push_back({"bars on both faces", {{3, 10, 50, 50}, {3, 10, 450, 50}}, heights});
        cases.push_back({"bars on the top face", {{2, 10, 50, 50}}, heights});
    }
    const std::vector<Build> builds = {{4, 10}, {6, 50}, {2, 400}, {9, 7}};
    for (const Case& c : cases) {
        Section section = beam(c.name, 300, 500, c.rows);
        section.bars.push_back({170, 500.0 + 500.0 * c.heightsBelow, 10});
        for (const Build& b : builds) {
            SCOPED_TRACE(c.name + ", a bar " + std::to_string(c.heightsBelow) + " heights below, at " + text(b));
            const Domain d = domainOf(section, b);
            if (d.directions == 0) continue;
            const Domain dense = domainOf(section, {b.degreeDivision, 4000});
            if (dense.directions == 0) continue;
            double largest = 0.0;
            for (const double fz : d.fz) largest = std::max(largest, std::fabs(fz));
            for (int i = 0; i < d.directions; ++i) {
                int rise = 1;
                while (rise < d.perDirection && d.fz[d.at(i, rise)] <= d.fz[d.at(i, rise - 1)] + 1e-12 * largest) {
                    ++rise;
                }
                EXPECT_EQ(rise, d.perDirection) << "Fz rises in direction " << i << " at point " << rise;
                EXPECT_EQ(firstOutOfOrder(d, dense, i), -1) << "direction " << i;
            }
        }
    }
}

// --- Laws under which Fz rises --------------------------------------------

TEST(VelboModelerDomainPlacement, WithBarsYieldingBeyondEc2ThePointsFollowTheCurveInItsOrder)
{
    // Bars whose yield strain lies beyond the concrete's ec2 leave their
    // yield in the interior pivot: Fz rises along the curve there, and the
    // points still lie on the curve, in its order, at even steps.
    std::vector<Section> sections = namedSections();
    for (const Section& s : randomSections(77, 12)) sections.push_back(s);
    const std::vector<Build> builds = {{2, 5}, {4, 30}, {1, 400}};
    bool fzRose = false;
    for (const Section& section : sections) {
        for (const Build& b : builds) {
            SCOPED_TRACE(section.name + " at " + text(b));
            const Domain d = domainOf(section, b, &kLateYield);
            if (d.directions == 0) continue;
            const Spacing s = spacingOf(d);
            EXPECT_LE(s.worst, kSpacing) << "direction " << s.direction;
            const Domain dense = domainOf(section, {b.degreeDivision, 4000}, &kLateYield);
            if (dense.directions == 0) continue;
            for (int i = 0; i < d.directions; ++i) {
                EXPECT_EQ(firstOutOfOrder(d, dense, i), -1) << "direction " << i;
                for (int j = 1; j < d.perDirection; ++j) {
                    fzRose = fzRose || d.fz[d.at(i, j)] > d.fz[d.at(i, j - 1)] + 1e-6 * d.fzScale;
                }
            }
        }
    }
    // The laws do what they are here for.
    EXPECT_TRUE(fzRose);
}
