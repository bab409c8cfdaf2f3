#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "domain_sections.h"

// Ordinary reinforced-concrete sections drawn from a seeded generator, the
// same on every machine: rectangles, T sections (a flange on top of a
// centred web) and L sections (the web under one end of the flange), with
// a row of bars at one face or at both, sometimes a second row inside the
// first. In mm; the top of the concrete is at y = 0 and y grows downwards.
namespace random_sections {

using domain_sections::Bar;
using domain_sections::Point;

struct Section {
    std::string name;  // what was drawn, for the traces of the checks
    std::vector<Point> nodes;
    std::vector<std::vector<int>> triangles;  // 1-based node numbers
    std::vector<Bar> bars;
};

// Into the facade as model `model`, made current: nodes, triangles, then a
// node and a circle for each bar.
inline void addTo(VelboModeler& modeler, const Section& s, int model = 1)
{
    domain_sections::fromLists(modeler, s.nodes, s.triangles, s.bars, model);
}

// The number of the node at p, added if there is none.
inline int nodeAt(Section& s, Point p)
{
    for (std::size_t k = 0; k < s.nodes.size(); ++k)
        if (s.nodes[k].x == p.x && s.nodes[k].y == p.y) return static_cast<int>(k) + 1;
    s.nodes.push_back(p);
    return static_cast<int>(s.nodes.size());
}

inline void addTriangle(Section& s, Point a, Point b, Point c)
{
    s.triangles.push_back({nodeAt(s, a), nodeAt(s, b), nodeAt(s, c)});
}

// A width x height rectangle from (0, 0), as two triangles.
inline Section rectangle(double width, double height)
{
    Section s;
    addTriangle(s, {0, 0}, {width, 0}, {width, height});
    addTriangle(s, {0, 0}, {width, height}, {0, height});
    return s;
}

// A flange across [0, flangeWidth] from the top down to flangeDepth, over a
// web across [webLeft, webRight] down to height: a T, or an L when the web
// reaches an end of the flange. The flange is a fan about its top left
// corner, the web two triangles below it.
inline Section flanged(double flangeWidth, double flangeDepth, double webLeft, double webRight, double height)
{
    Section s;
    const Point topLeft{0, 0}, topRight{flangeWidth, 0}, webTopLeft{webLeft, flangeDepth},
        webTopRight{webRight, flangeDepth};
    addTriangle(s, topLeft, topRight, webTopRight);
    if (webRight < flangeWidth) addTriangle(s, topRight, {flangeWidth, flangeDepth}, webTopRight);
    addTriangle(s, topLeft, webTopRight, webTopLeft);
    if (webLeft > 0.0) addTriangle(s, topLeft, webTopLeft, {0, flangeDepth});
    addTriangle(s, webTopRight, {webRight, height}, {webLeft, height});
    addTriangle(s, webTopRight, {webLeft, height}, webTopLeft);
    return s;
}

// n bars of the radius evenly from (x0, y0) to (x1, y1); one bar halfway.
inline void addRow(Section& s, int n, double radius, double x0, double y0, double x1, double y1)
{
    for (int k = 0; k < n; ++k) {
        const double t = n == 1 ? 0.5 : static_cast<double>(k) / (n - 1);
        s.bars.push_back({x0 + t * (x1 - x0), y0 + t * (y1 - y0), radius});
    }
}

class Generator {
public:
    explicit Generator(std::uint64_t seed) : m_engine(seed) {}

    // A uniform double in [low, high), from the engine's bits alone: the
    // standard fixes the engine's sequence, not the distributions'.
    double uniform(double low, double high)
    {
        return low + (high - low) * (static_cast<double>(m_engine() >> 11) * 0x1p-53);
    }
    // A uniform integer in [low, high].
    int integer(int low, int high)
    {
        return low + static_cast<int>(m_engine() % static_cast<std::uint64_t>(high - low + 1));
    }
    bool chance(double p) { return uniform(0.0, 1.0) < p; }

    Section next()
    {
        const int shape = integer(0, 2);  // rectangle, T, L
        Section s;
        // The web (the whole of a rectangle) spans [webLeft, webRight] down
        // to `height`; the flange [0, flangeWidth] down to flangeDepth.
        double webLeft = 0.0, webRight = 0.0, height = 0.0, flangeWidth = 0.0, flangeDepth = 0.0;
        if (shape == 0) {
            webRight = flangeWidth = uniform(200, 1000);
            height = uniform(200, 1000);
            s = rectangle(webRight, height);
            s.name = "rectangle " + size(webRight, height);
        } else {
            const double webWidth = uniform(150, 400);
            const double webHeight = uniform(200, 900);
            flangeWidth = uniform(std::max(400.0, webWidth + 100.0), 1200);
            flangeDepth = uniform(80, 250);
            height = flangeDepth + webHeight;
            const bool tee = shape == 1;
            const bool webOnTheRight = !tee && chance(0.5);
            webLeft = tee ? 0.5 * (flangeWidth - webWidth) : webOnTheRight ? flangeWidth - webWidth : 0.0;
            webRight = webOnTheRight ? flangeWidth : webLeft + webWidth;
            s = flanged(flangeWidth, flangeDepth, webLeft, webRight, height);
            s.name = std::string(tee ? "T" : "L") + ", flange " + size(flangeWidth, flangeDepth) + ", web " +
                     size(webWidth, webHeight) + (tee ? "" : webOnTheRight ? " on the right" : " on the left");
        }
        const double cover = uniform(25, 60);
        const int faces = integer(0, 2);  // bottom, top, both
        s.name += ", cover " + number(cover);
        // The bars of a face stay in their half of a rectangle, in the web
        // or the flange of a T or an L.
        const double bottomRoom = shape == 0 ? 0.5 * height : height - flangeDepth;
        const double topRoom = shape == 0 ? 0.5 * height : flangeDepth;
        if (faces != 1) {
            addRows(s, webLeft, webRight, height, -1.0, bottomRoom, cover, "bottom");
        }
        if (faces != 0) {
            addRows(s, 0.0, flangeWidth, 0.0, 1.0, topRoom, cover, "top");
        }
        return s;
    }

private:
    static std::string number(double v) { return std::to_string(std::lround(v)); }
    static std::string size(double w, double h) { return number(w) + " x " + number(h); }

    // A row of 1 to 12 bars at the face y = face across [left, right], at
    // the cover from the face and the ends, and sometimes a second row
    // inside it. `inward` is +1 at the top face, -1 at the bottom; the bars
    // stay within `room` of the face.
    void addRows(Section& s, double left, double right, double face, double inward, double room, double cover,
                 const std::string& where)
    {
        const double radius = uniform(5, 16);
        const double inset = std::min(cover + radius, 0.5 * room);
        const double x0 = left + cover + radius, x1 = std::max(x0, right - cover - radius);
        // As many as drawn, but no closer than a radius apart.
        const int count = std::max(1, std::min(integer(1, 12), 1 + static_cast<int>((x1 - x0) / (3.0 * radius))));
        const double y = face + inward * inset;
        if (count == 1) {
            addRow(s, 1, radius, 0.5 * (left + right), y, 0.5 * (left + right), y);
        } else {
            addRow(s, count, radius, x0, y, x1, y);
        }
        s.name += ", " + std::to_string(count) + " bars of r " + number(radius) + " at the " + where;
        if (chance(0.3)) {
            const double second = uniform(5, radius);
            const double depth = inset + radius + second + uniform(20, 40);
            if (depth + second + 10.0 <= room) {
                const int n = integer(1, count);
                addRow(s, n, second, x0, face + inward * depth, x1, face + inward * depth);
                s.name += " and " + std::to_string(n) + " of r " + number(second) + " inside them";
            }
        }
    }

    std::mt19937_64 m_engine;
};

}  // namespace random_sections
