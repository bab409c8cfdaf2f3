#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "section_fixture.h"
#include "velbocore/velbointeractionpoints.h"
#include "velbocore/velbontc2008lb.h"
#include "velbocore/velbosectionforces.h"

// Sections whose directions' curves differ in shape, given by their concrete
// (triangles on 1-based node numbers) and their bars, with the default laws.
namespace direction_sections {

struct Point2 {
    double x, y;
};
struct Bar {
    double x, y, radius;
};

struct Layout {
    std::string name;
    std::vector<Point2> nodes;
    std::vector<std::array<int, 3>> triangles;
    std::vector<Bar> bars;
};

inline std::vector<Point2> rectangle(double width, double height)
{
    return {{0, 0}, {width, 0}, {width, height}, {0, height}};
}

inline const std::vector<std::array<int, 3>>& twoTriangles()
{
    static const std::vector<std::array<int, 3>> triangles = {{1, 2, 3}, {1, 3, 4}};
    return triangles;
}

inline Layout teeWithBars(const std::string& name, const std::vector<Bar>& bars)
{
    return {name,
            {{0, 0}, {600, 0}, {600, 120}, {425, 120}, {175, 120}, {0, 120}, {425, 600}, {175, 600}, {425, 360},
             {175, 360}},
            {{1, 2, 4}, {2, 3, 4}, {1, 4, 5}, {1, 5, 6}, {5, 4, 9}, {5, 9, 10}, {10, 9, 7}, {10, 7, 8}},
            bars};
}

// Two bars at y and a small one near the top of a 300 x 700 rectangle,
// whose interior pivot lies at y = 300.
inline Layout pivotBars(const std::string& name, double y)
{
    return {name, rectangle(300, 700), twoTriangles(), {{50, y, 10}, {250, y, 10}, {150, 60, 8}}};
}

// The bars near the top and the bottom face of a 300 x 500 beam.
inline std::vector<Bar> faceBars(bool top, bool bottom)
{
    std::vector<Bar> bars;
    for (const double y : {50.0, 450.0}) {
        if ((y < 100.0 && !top) || (y > 100.0 && !bottom)) continue;
        for (const double x : {50.0, 150.0, 250.0}) bars.push_back({x, y, 10});
    }
    return bars;
}

// The reinforced-concrete sections of a domain's tests: both faces, one face,
// flange bars only, a bar just under the face, bars at, a hair above and a
// hair below the pivot depth.
inline const std::vector<Layout>& pivotLayouts()
{
    static const std::vector<Layout> layouts = {
        {"bars on both faces", rectangle(300, 500), twoTriangles(), faceBars(true, true)},
        {"bars on one face", rectangle(300, 500), twoTriangles(), faceBars(false, true)},
        teeWithBars("T with bars in the flange", {{60, 40, 10}, {300, 40, 10}, {540, 40, 10}}),
        {"a bar 8 under the face", rectangle(300, 700), twoTriangles(), {{150, 8, 10}}},
        pivotBars("bars at the pivot depth", 300.0),
        pivotBars("a hair above it", std::nextafter(300.0, 0.0)),
        pivotBars("a hair below it", std::nextafter(300.0, 1000.0)),
    };
    return layouts;
}

// A 3000 x 500 rectangle with two rows of equal weight, a bar of diameter 60
// and one of 16 at y = 50 and at y = 450, the heavy bar at opposite ends,
// and a bar on a corner.
inline Layout equalRows()
{
    return {"rows of equal weight",
            rectangle(3000, 500),
            twoTriangles(),
            {{100, 50, 30}, {2900, 50, 8}, {100, 450, 8}, {2900, 450, 30}, {0, 0, 5}}};
}

// A column with 91 bars in a line, slightly turned so that every direction
// sees them at many depths; many rows of bars of three sizes; two rows of
// equal weight with the heavy bar at opposite ends, and a bar on a corner.
inline const std::vector<Layout>& manyBarLayouts()
{
    static const std::vector<Layout> layouts = [] {
        std::vector<Bar> line;
        for (int k = 0; k < 91; ++k) line.push_back({50.0 + 5.0 * k, 300.0 + 0.5 * k, 8});
        std::vector<Bar> rows;
        for (int r = 0; r < 10; ++r)
            for (int c = 0; c < 4; ++c) rows.push_back({60.0 + 160.0 * c, 40.0 + 80.0 * r, 8.0 + 3.0 * (r % 3)});
        return std::vector<Layout>{
            {"91 bars in a line", rectangle(600, 600), twoTriangles(), line},
            {"ten rows of bars", rectangle(600, 800), twoTriangles(), rows},
            equalRows(),
        };
    }();
    return layouts;
}

// The named sections: those of a domain's tests and those with many bars.
inline std::vector<Layout> namedLayouts()
{
    std::vector<Layout> layouts = pivotLayouts();
    const std::vector<Layout>& many = manyBarLayouts();
    layouts.insert(layouts.end(), many.begin(), many.end());
    return layouts;
}

// Rectangles, T and L sections with a row of bars at one face or both,
// sometimes a second row, sometimes a single bar; now and then the bars of a
// face lie far below the concrete, which leaves the top-fibre pivot of some
// directions empty. The same seed draws the same sections on every machine.
class SectionGenerator {
public:
    explicit SectionGenerator(std::uint64_t seed) : m_engine(seed) {}

    Layout next()
    {
        Layout s;
        const int shape = integer(0, 2);
        const double width = uniform(200, 900);
        const double height = uniform(250, 1000);
        double webLeft = 0.0;
        double webRight = width;
        if (shape == 0) {
            s.name = "rectangle";
            s.nodes = rectangle(width, height);
            s.triangles = twoTriangles();
        } else {
            // A flange [0, width] x [0, flange] over a web down to height:
            // centred (T) or under one end (L).
            const double flange = uniform(80, 0.4 * height);
            const double web = uniform(120, 0.6 * width);
            webLeft = shape == 1 ? 0.5 * (width - web) : 0.0;
            webRight = webLeft + web;
            s.name = shape == 1 ? "T" : "L";
            s.nodes = {{0, 0}, {width, 0}, {width, flange}, {0, flange}, {webLeft, flange}, {webRight, flange},
                       {webRight, height}, {webLeft, height}};
            s.triangles = {{1, 2, 3}, {1, 3, 4}, {5, 6, 7}, {5, 7, 8}};
        }
        const double cover = uniform(25, 60);
        const int faces = integer(0, 2);  // bottom, top, both
        const bool far = chance(0.15);
        if (faces != 1) {
            const double y = far ? height * uniform(4, 6) : height - cover;
            row(s, webLeft + cover, webRight - cover, y, -1.0);
        }
        if (faces != 0) row(s, cover, width - cover, cover, 1.0);
        s.name += " " + std::to_string(static_cast<int>(width)) + " x " + std::to_string(static_cast<int>(height)) +
                  ", " + std::to_string(s.bars.size()) + " bars" + (far ? ", far below" : "");
        return s;
    }

private:
    double uniform(double low, double high) { return std::uniform_real_distribution<double>(low, high)(m_engine); }
    int integer(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_engine); }
    bool chance(double p) { return uniform(0.0, 1.0) < p; }

    // 1 to 8 bars across [left, right] at y, and sometimes a second row
    // `inward` of it.
    void row(Layout& s, double left, double right, double y, double inward)
    {
        const int count = integer(1, 8);
        const double radius = uniform(6, 16);
        for (int k = 0; k < count; ++k) {
            const double x = count == 1 ? 0.5 * (left + right) : left + (right - left) * k / (count - 1);
            s.bars.push_back({x, y, radius});
        }
        if (chance(0.3)) {
            s.bars.push_back({0.5 * (left + right), y + inward * uniform(40, 80), uniform(6, 12)});
        }
    }

    std::mt19937_64 m_engine;
};

// The first `count` sections of the generator seeded with `seed`.
inline std::vector<Layout> randomLayouts(std::uint64_t seed, int count)
{
    SectionGenerator generator(seed);
    std::vector<Layout> layouts;
    for (int k = 0; k < count; ++k) layouts.push_back(generator.next());
    return layouts;
}

// The layouts of `first`, then those of `then`.
inline std::vector<Layout> joined(std::vector<Layout> first, const std::vector<Layout>& then)
{
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

// A layout built into a model with the default laws.
struct Section : SectionFixture {
    const VelboCostitutiveLaw* concrete;
    const VelboCostitutiveLaw* steel;
    double concreteArea = 0.0;
    double barArea = 0.0;

    explicit Section(const Layout& layout)
        : concrete(own(VelboNTC2008LB().buildLaw(VelboNTC2008LB::CONCRETE_C2025_PARABOLA))),
          steel(own(VelboNTC2008LB().buildLaw(VelboNTC2008LB::STEEL_B450C_BILINEAR)))
    {
        std::vector<VelboNode2D*> made;
        for (const Point2& p : layout.nodes) made.push_back(node(p.x, p.y));
        for (const auto& t : layout.triangles) {
            concreteArea += triangle(made[t[0] - 1], made[t[1] - 1], made[t[2] - 1], concrete)->elementCalcArea();
        }
        for (const Bar& b : layout.bars) barArea += bar(b.x, b.y, b.radius, steel)->elementCalcArea();
    }
};

// Fz, Mx, My of every point of a set, in slot order.
inline std::vector<double> pointsOf(const VelboInteractionPoints& points)
{
    std::vector<double> out;
    for (int k = 0; k < points.interactionPointsSize(); ++k) {
        const VelboSectionForces* f = points.interactionPointAt(k);
        out.insert(out.end(), {f->fz(), f->mx(), f->my()});
    }
    return out;
}

}  // namespace direction_sections
