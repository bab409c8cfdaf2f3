#include "velbocore/velbodirectioncurve.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "velbocore/velbocurveturns.h"

namespace {
// A step of the pilot that no halving has shown to move evenly is halved
// while it holds more than this many points of the direction.
constexpr double kPointsUnshown = 2.0;
// A halving shows a step even when one half is at most this many times as
// long as the other.
constexpr double kEvenHalves = 2.0;
// A step shown even is halved again, while it holds more than a point, when
// its speed in w differs from that of a step beside it in the same stage by
// more than this factor.
constexpr double kPaceFactor = 2.0;
// The length of a step not measured yet.
constexpr double kUnknown = std::numeric_limits<double>::quiet_NaN();

double cubeRoot(int ratioDivision)
{
    return std::cbrt(static_cast<double>(std::max(ratioDivision, 1)));
}

bool apart(double a, double b, double factor)
{
    return std::max(a, b) > factor * std::min(a, b);
}

// What the forces are multiplied by: the inverse of each range, or nothing
// for a range that is not positive and finite, whose forces are left out.
VelboDirectionCurve::Scale inverseOf(const VelboDirectionCurve::Scale& scale)
{
    const auto inverse = [](double range) { return range > 0.0 && std::isfinite(range) ? 1.0 / range : 0.0; };
    return VelboDirectionCurve::Scale{inverse(scale.fz), inverse(scale.moment)};
}
}  // namespace

void VelboDirectionCurve::Extent::widen(const VelboDirectionCurve& curve)
{
    for (const Plane& plane : curve.m_planes) {
        for (int c = 0; c < 3; ++c) {
            if (m_empty || plane.forces[c] < m_low[c]) {
                m_low[c] = plane.forces[c];
            }
            if (m_empty || plane.forces[c] > m_high[c]) {
                m_high[c] = plane.forces[c];
            }
        }
        m_empty = false;
    }
}

VelboDirectionCurve::Scale VelboDirectionCurve::Extent::scale() const
{
    const auto usable = [](double range) { return range > 0.0 && std::isfinite(range) ? range : 0.0; };
    return Scale{usable(m_high[0] - m_low[0]), usable(std::max(m_high[1] - m_low[1], m_high[2] - m_low[2]))};
}

VelboDirectionCurve::VelboDirectionCurve(int ratioDivision)
    : m_ratioDivision(std::max(ratioDivision, 1))
    , m_room(room(m_ratioDivision))
    , m_path()
    , m_refinementScale{0.0, 0.0}
    , m_planes()
    , m_measured(false)
{
    m_planes.reserve(static_cast<std::size_t>(m_room));
}

int VelboDirectionCurve::turns(int ratioDivision)
{
    return static_cast<int>(std::lround(0.3 * cubeRoot(ratioDivision) + 1.0));
}

int VelboDirectionCurve::room(int ratioDivision)
{
    // The turns of the concrete: once a stage at most.
    constexpr int kConcreteTurns = VelboStrainPath::kStages;
    const int startPlanes = VelboStrainPath::kStages + 1 + turns(ratioDivision) + kConcreteTurns;
    // The halvings close in on the places where the curve turns: a few
    // planes a place and a round, over as many rounds as it takes a step of
    // the whole path to come down to a point.
    const int rounds = static_cast<int>(std::ceil(std::log2(std::max(ratioDivision, 2))));
    return startPlanes + 16 * (rounds + 2);
}

void VelboDirectionCurve::m_start(const VelboStrainPath& path, const std::vector<double>& turns)
{
    m_path.emplace(path);
    m_measured = false;
    m_planes.clear();
    auto turn = turns.begin();
    for (int end = 0; end <= VelboStrainPath::kStages; ++end) {
        // The turns before this end of a stage, as many as the room takes
        // besides the ends; one within a hair of a plane is that plane
        // (VelboCurveTurns).
        for (; turn != turns.end() && *turn <= end; ++turn) {
            const bool room = static_cast<int>(m_planes.size()) + (VelboStrainPath::kStages - end) + 2 <= m_room;
            if (room && !m_planes.empty() && *turn - m_planes.back().w >= VelboCurveTurns::kOneTurn &&
                end - *turn >= VelboCurveTurns::kOneTurn) {
                m_planes.push_back(Plane{*turn, {0.0, 0.0, 0.0}, kUnknown, 0.0, true, false, false, false});
            }
        }
        m_planes.push_back(Plane{static_cast<double>(end), {0.0, 0.0, 0.0}, kUnknown, 0.0, true, false, false, false});
    }
}

void VelboDirectionCurve::m_setRefinementScale()
{
    // Fz over its range along the path; the moments over twice the largest
    // of the planes the pilot starts with, about the range they sweep over
    // the domain.
    double low = m_planes.front().forces[0];
    double high = low;
    double largestMoment = 0.0;
    for (const Plane& plane : m_planes) {
        low = std::min(low, plane.forces[0]);
        high = std::max(high, plane.forces[0]);
        largestMoment = std::max(largestMoment, std::hypot(plane.forces[1], plane.forces[2]));
    }
    m_refinementScale = inverseOf(Scale{high - low, 2.0 * largestMoment});
}

bool VelboDirectionCurve::m_stageEnd(double w) const
{
    return w == 1.0 || w == 2.0;
}

bool VelboDirectionCurve::m_markRound()
{
    const std::size_t count = m_planes.size();
    // The steps the last round made; the others keep their length.
    double total = 0.0;
    for (std::size_t k = 0; k + 1 < count; ++k) {
        if (std::isnan(m_planes[k].arc)) {
            m_planes[k].arc = m_step(k, m_refinementScale);
        }
        total += m_planes[k].arc;
    }
    m_planes.back().arc = 0.0;
    if (!(total > 0.0 && std::isfinite(total))) {
        return false;
    }
    // The halves of the steps halved by the last round.
    for (std::size_t k = 1; k + 1 < count; ++k) {
        if (m_planes[k].middle) {
            const bool even = !apart(m_planes[k - 1].arc, m_planes[k].arc, kEvenHalves);
            m_planes[k - 1].even = even;
            m_planes[k].even = even;
            m_planes[k].middle = false;
        }
    }
    const auto speed = [this](std::size_t k) { return m_planes[k].arc / (m_planes[k + 1].w - m_planes[k].w); };
    const double point = total / m_ratioDivision;
    std::size_t marked = 0;
    for (std::size_t k = 0; k + 1 < count; ++k) {
        Plane& plane = m_planes[k];
        if (!plane.even) {
            plane.halve = plane.arc > kPointsUnshown * point;
        } else if (plane.arc > point) {
            const double here = speed(k);
            const bool unevenBefore = k > 0 && !m_stageEnd(plane.w) && apart(here, speed(k - 1), kPaceFactor);
            const bool unevenAfter =
                k + 2 < count && !m_stageEnd(m_planes[k + 1].w) && apart(here, speed(k + 1), kPaceFactor);
            plane.halve = unevenBefore || unevenAfter;
        } else {
            plane.halve = false;
        }
        marked += plane.halve;
    }
    return marked > 0 && count + marked <= static_cast<std::size_t>(m_room);
}

void VelboDirectionCurve::m_insertMarked()
{
    const std::size_t count = m_planes.size();
    std::size_t marked = 0;
    for (std::size_t k = 0; k + 1 < count; ++k) {
        marked += m_planes[k].halve;
    }
    // Within the room reserved: nothing is allocated.
    m_planes.resize(count + marked);
    std::size_t to = count + marked;
    for (std::size_t k = count; k-- > 0;) {
        m_planes[--to] = m_planes[k];
        if (k > 0 && m_planes[k - 1].halve) {
            const double w = 0.5 * (m_planes[k - 1].w + m_planes[k].w);
            m_planes[--to] = Plane{w, {0.0, 0.0, 0.0}, kUnknown, 0.0, true, true, false, false};
            // The step before the new plane is measured anew.
            m_planes[k - 1].arc = kUnknown;
        }
    }
}

double VelboDirectionCurve::m_step(std::size_t k, const Scale& inverse) const
{
    const double* a = m_planes[k].forces;
    const double* b = m_planes[k + 1].forces;
    const double fz = (b[0] - a[0]) * inverse.fz;
    const double mx = (b[1] - a[1]) * inverse.moment;
    const double my = (b[2] - a[2]) * inverse.moment;
    return std::sqrt(fz * fz + mx * mx + my * my);
}

double VelboDirectionCurve::m_ratioAt(double w) const
{
    const int stage = w < 1.0 ? 0 : (w < 2.0 ? 1 : 2);
    return m_path->ratioInStage(static_cast<VelboStrainPath::Stage>(stage), std::min(1.0, w - stage));
}

void VelboDirectionCurve::measure(const Scale& scale)
{
    if (m_planes.empty()) {
        return;
    }
    const Scale inverse = inverseOf(scale);
    m_planes.front().arc = 0.0;
    for (std::size_t k = 1; k < m_planes.size(); ++k) {
        m_planes[k].arc = m_planes[k - 1].arc + m_step(k - 1, inverse);
    }
    const double total = m_planes.back().arc;
    m_measured = total > 0.0 && std::isfinite(total);
    for (std::size_t k = 0; k + 1 < m_planes.size(); ++k) {
        const double arc = m_planes[k + 1].arc - m_planes[k].arc;
        m_planes[k].wPerArc = arc > 0.0 ? (m_planes[k + 1].w - m_planes[k].w) / arc : 0.0;
    }
}

void VelboDirectionCurve::measureTogether(std::vector<VelboDirectionCurve>& curves)
{
    Extent extent;
    for (const VelboDirectionCurve& curve : curves) {
        extent.widen(curve);
    }
    const Scale scale = extent.scale();
    for (VelboDirectionCurve& curve : curves) {
        curve.measure(scale);
    }
}

double VelboDirectionCurve::ratioAtShare(double share, std::size_t& step) const
{
    if (m_planes.empty()) {
        return share;
    }
    const Plane& last = m_planes.back();
    double w = share * last.w;
    if (m_measured) {
        const double arc = share * last.arc;
        // The first plane beyond the arc: the arc lies on the step before
        // it, which has a length.
        std::size_t k = std::min(step, m_planes.size());
        while (k > 0 && m_planes[k - 1].arc > arc) {
            --k;
        }
        while (k < m_planes.size() && !(m_planes[k].arc > arc)) {
            ++k;
        }
        step = k;
        if (k == 0) {
            w = 0.0;
        } else if (k == m_planes.size()) {
            w = last.w;
        } else {
            const Plane& before = m_planes[k - 1];
            w = before.w + (arc - before.arc) * before.wPerArc;
        }
    }
    return m_ratioAt(w);
}

double VelboDirectionCurve::rebarPivotShare(double ratio) const
{
    if (m_planes.empty()) {
        return 0.0;
    }
    const double w = m_path->rebarPivotFraction(ratio);
    const Plane& last = m_planes.back();
    if (!m_measured) {
        return w / last.w;
    }
    // The step that holds w.
    const auto beyond = std::upper_bound(m_planes.begin(), m_planes.end(), w,
                                         [](double value, const Plane& plane) { return value < plane.w; });
    const std::size_t k = std::clamp<std::size_t>(static_cast<std::size_t>(beyond - m_planes.begin()), 1,
                                                  m_planes.size() - 1);
    const Plane& before = m_planes[k - 1];
    const Plane& after = m_planes[k];
    const double within = (w - before.w) / (after.w - before.w);
    return (before.arc + within * (after.arc - before.arc)) / last.arc;
}

bool VelboDirectionCurve::endForces(double ratio, double* forces) const
{
    if (m_planes.empty()) {
        return false;
    }
    for (const Plane* end : {&m_planes.front(), &m_planes.back()}) {
        if (m_ratioAt(end->w) == ratio) {
            std::copy(end->forces, end->forces + 3, forces);
            return true;
        }
    }
    return false;
}
