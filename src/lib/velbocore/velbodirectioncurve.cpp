#include "velbocore/velbodirectioncurve.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "velbocore/velboareaproperties.h"

namespace {
// Where the moments of a domain span, about, in radii of gyration of its
// concrete times the fall of Fz: 0.55 to 1.3 over ordinary sections.
constexpr double kMomentLever = 0.8;
// The planes of a pass of a pilot grow with each doubling of the ratio
// division, so that the steps the pilot leaves between its planes grow with
// the points they hold while the pilot stays a small part of a direction's
// work; at least two.
struct PassPlanes {
    double perDoubling;
    double offset;
    int of(int ratioDivision) const
    {
        const double planes = perDoubling * std::log2(std::max(ratioDivision, 1)) - offset;
        return static_cast<int>(std::max(2L, std::lround(planes)));
    }
};
// The first pass: 3 planes at 50 steps, 5 at 100, 14 at 2,000 and 34 at
// 2,000,000. The second, which goes where the first shows the curve turn:
// 5, 6, 10 and 20.
constexpr PassPlanes kFirstPass{2.0, 8.3};
constexpr PassPlanes kSecondPass{1.0, 0.64};
// The weights of the second pass's measure: how much a step of the first
// pass turns, how far its concrete moves, and how long it is.
constexpr double kTurnWeight = 2.0;
constexpr double kMoveWeight = 1.0;
constexpr double kLengthWeight = 0.5;
// A step's turn counts by its square root, the error of a straight step
// growing with the square of its length: from this floor on (in the scale
// of the forces), so that a turn near nothing moves the measure no faster
// than a bigger one would.
constexpr double kTurnFloor = 1e-4;

// What the forces are multiplied by: the inverse of each scale, or nothing
// for one that is not positive and finite, whose forces are left out.
VelboDirectionCurve::Scale inverseOf(const VelboDirectionCurve::Scale& scale)
{
    const auto inverse = [](double range) { return range > 0.0 && std::isfinite(range) ? 1.0 / range : 0.0; };
    return VelboDirectionCurve::Scale{inverse(scale.fz), inverse(scale.moment)};
}

// The length of the step (dfz, dmx, dmy) in the inverse scale.
double lengthOf(const double* step, const VelboDirectionCurve::Scale& inverse)
{
    const double fz = step[0] * inverse.fz;
    const double mx = step[1] * inverse.moment;
    const double my = step[2] * inverse.moment;
    return std::sqrt(fz * fz + mx * mx + my * my);
}

double distance(const double* a, const double* b, const VelboDirectionCurve::Scale& inverse)
{
    const double step[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    return lengthOf(step, inverse);
}
}  // namespace

VelboDirectionCurve::Scale VelboDirectionCurve::scaleOf(double tensionFz, double compressionFz,
                                                        double radiusOfGyration)
{
    const double fall = tensionFz - compressionFz;
    return Scale{fall, fall * (kMomentLever * radiusOfGyration)};
}

double VelboDirectionCurve::radiusOfGyration(const VelboAreaProperties& area)
{
    const double a = area.area();
    const double x = area.sy() / a;
    const double y = area.sx() / a;
    return std::sqrt(std::max(0.0, (area.ixx() + area.iyy()) / a - (x * x + y * y)));
}

double VelboDirectionCurve::concreteStartOf(const std::vector<double>& lawLimits)
{
    return lawLimits.empty() ? std::numeric_limits<double>::quiet_NaN()
                             : *std::max_element(lawLimits.begin(), lawLimits.end());
}

VelboDirectionCurve::VelboDirectionCurve(int ratioDivision, std::size_t turnRoom)
    : m_ratioDivision(std::max(ratioDivision, 1))
{
    m_firstPass = kFirstPass.of(m_ratioDivision);
    m_secondPass = kSecondPass.of(m_ratioDivision);
    const std::size_t knots = static_cast<std::size_t>(pilotPlanes(m_ratioDivision));
    m_knots.reserve(knots);
    m_merge.reserve(knots);
    m_turns.reserve(turnRoom);
    m_breaks.reserve(knots + turnRoom);
    m_samples.reserve(knots + turnRoom);
}

int VelboDirectionCurve::pilotPlanes(int ratioDivision)
{
    const int pass = kFirstPass.of(ratioDivision) + kSecondPass.of(ratioDivision);
    // The ends of the stages, a start of the concrete in each stage at most,
    // and the two passes.
    return (VelboStrainPath::kStages + 1) + VelboStrainPath::kStages + pass;
}

double VelboDirectionCurve::m_ratioAt(double w) const
{
    const int stage = std::clamp(static_cast<int>(std::floor(w)), 0, VelboStrainPath::kStages - 1);
    return m_path->ratioInStage(static_cast<VelboStrainPath::Stage>(stage), w - stage);
}

void VelboDirectionCurve::m_start(const VelboStrainPath& path, double concreteStart)
{
    m_path.emplace(path);
    m_measured = false;
    m_knots.clear();
    m_samples.clear();
    const auto add = [this](double w) {
        Knot knot{};
        knot.w = w;
        knot.fresh = true;
        m_knots.push_back(knot);
    };
    for (int end = 0; end <= VelboStrainPath::kStages; ++end) {
        add(end);
    }
    // Where the top of the concrete leaves the strains that carry no stress:
    // the concrete's forces start from nothing there. Before that place in
    // the rebar pivot every fibre of the concrete lies beyond its law's
    // highest limit (the top one is the most compressed), where the law
    // carries nothing, or one piece of it that the arc between the two
    // planes follows: the passes leave that part of the path out.
    m_concreteFrom = 0.0;
    const std::size_t ends = m_knots.size();
    for (int s = 0; s < VelboStrainPath::kStages; ++s) {
        const double fraction = path.stageFraction(static_cast<VelboStrainPath::Stage>(s), 0.0, concreteStart);
        if (fraction > 0.0 && fraction < 1.0) {
            add(s + fraction);
            if (s == VelboStrainPath::STAGE_REBAR_PIVOT) {
                m_concreteFrom = fraction;
            }
        }
    }
    m_sortKnots(ends);
    // The middles of even cells of the rest of the path.
    const std::size_t known = m_knots.size();
    const double span = VelboStrainPath::kStages - m_concreteFrom;
    for (int k = 1; k <= m_firstPass; ++k) {
        add(m_concreteFrom + span * (k - 0.5) / m_firstPass);
    }
    m_sortKnots(known);
}

void VelboDirectionCurve::m_sortKnots(std::size_t sorted)
{
    // The knots before `sorted` are in order, and so are those after it:
    // merged from the back, within the room reserved.
    std::size_t a = sorted;
    std::size_t b = m_knots.size();
    if (a == 0 || a == b) {
        return;
    }
    m_merge.assign(m_knots.begin() + static_cast<std::ptrdiff_t>(a), m_knots.end());
    std::size_t out = b;
    std::size_t c = m_merge.size();
    while (c > 0) {
        if (a > 0 && m_knots[a - 1].w > m_merge[c - 1].w) {
            m_knots[--out] = m_knots[--a];
        } else {
            m_knots[--out] = m_merge[--c];
        }
    }
}

void VelboDirectionCurve::m_addSecondPass(const Scale& scale)
{
    const Scale inverse = inverseOf(scale);
    const std::size_t steps = m_knots.size() - 1;
    // Each step's share of the measure, by its turn, its move and its
    // length, the first two over their sums: kept in the step's first knot.
    // The turn: how far the concrete's Hermite arc of the step strays from
    // the parabola its ends' forces and mean rate give, nothing where the
    // concrete moves as a parabola, which the arc follows, much where its
    // curvature jumps; by its square root, from a floor on.
    double turnSum = 0.0;
    double moveSum = 0.0;
    for (std::size_t k = 0; k < steps; ++k) {
        Knot& a = m_knots[k];
        const Knot& b = m_knots[k + 1];
        if (b.w <= m_concreteFrom) {
            // Before the concrete carries stress: no plane is added there.
            a.turn = 0.0;
            a.move = 0.0;
            continue;
        }
        const double h = b.w - a.w;
        double stray[3];
        for (int c = 0; c < 3; ++c) {
            stray[c] = 0.5 * h * (a.rateAfter[c] + b.rateBefore[c]) - (b.concrete[c] - a.concrete[c]);
        }
        a.turn = std::sqrt(lengthOf(stray, inverse) + kTurnFloor);
        a.move = distance(a.concrete, b.concrete, inverse);
        turnSum += a.turn;
        moveSum += a.move;
    }
    const double turnWeight = std::isfinite(turnSum) ? kTurnWeight / turnSum : 0.0;
    const double moveWeight = moveSum > 0.0 && std::isfinite(moveSum) ? kMoveWeight / moveSum : 0.0;
    const double lengthWeight = kLengthWeight / (VelboStrainPath::kStages - m_concreteFrom);
    double total = 0.0;
    for (std::size_t k = 0; k < steps; ++k) {
        Knot& a = m_knots[k];
        const double b = m_knots[k + 1].w;
        a.mass = b <= m_concreteFrom ? 0.0 : lengthWeight * (b - a.w) + turnWeight * a.turn + moveWeight * a.move;
        total += a.mass;
    }
    // The new planes at even shares of the measure, each within its step.
    const std::size_t known = m_knots.size();
    std::size_t k = 0;
    double before = 0.0;
    for (int i = 1; i <= m_secondPass; ++i) {
        const double target = total * i / (m_secondPass + 1);
        while (k + 1 < steps && before + m_knots[k].mass <= target) {
            before += m_knots[k].mass;
            ++k;
        }
        const double mass = m_knots[k].mass;
        const double a = m_knots[k].w;
        const double b = m_knots[k + 1].w;
        const double within = mass > 0.0 ? std::clamp((target - before) / mass, 0.0, 1.0) : 0.0;
        Knot knot{};
        knot.w = a + within * (b - a);
        knot.fresh = true;
        // Within the room reserved: nothing is allocated.
        m_knots.push_back(knot);
    }
    m_sortKnots(known);
}

void VelboDirectionCurve::m_concreteAt(std::size_t k, double w, double* out) const
{
    const Knot& a = m_knots[k];
    const Knot& b = m_knots[k + 1];
    const double h = b.w - a.w;
    if (!(h > 0.0)) {
        std::copy(b.concrete, b.concrete + 3, out);
        return;
    }
    const double t = std::clamp((w - a.w) / h, 0.0, 1.0);
    const double t2 = t * t;
    const double t3 = t2 * t;
    const double h00 = 2.0 * t3 - 3.0 * t2 + 1.0;
    const double h10 = (t3 - 2.0 * t2 + t) * h;
    const double h01 = 3.0 * t2 - 2.0 * t3;
    const double h11 = (t3 - t2) * h;
    for (int c = 0; c < 3; ++c) {
        out[c] = h00 * a.concrete[c] + h10 * a.rateAfter[c] + h01 * b.concrete[c] + h11 * b.rateBefore[c];
    }
}

void VelboDirectionCurve::m_measure(const VelboBarForces& bars, const Scale& scale)
{
    const Scale inverse = inverseOf(scale);
    const VelboStrainPath& path = *m_path;
    // The knots and the bars' turns by place, a turn on a knot left out:
    // the knot has the bars' forces.
    m_turns.clear();
    bars.turns(m_turns);
    std::sort(m_turns.begin(), m_turns.end());
    m_breaks.clear();
    std::size_t t = 0;
    for (std::size_t k = 0; k < m_knots.size(); ++k) {
        const double w = m_knots[k].w;
        for (; t < m_turns.size() && m_turns[t] <= w; ++t) {
            if (m_turns[t] < w && (m_breaks.empty() || m_breaks.back().w < m_turns[t])) {
                m_breaks.push_back(Break{m_turns[t], -1});
            }
        }
        if (m_breaks.empty() || m_breaks.back().w < w) {
            m_breaks.push_back(Break{w, static_cast<int>(k)});
        }
    }
    // The bars' forces at a break: at a knot, what the pilot's plane gave
    // but the concrete's; at a turn, worked out from the bar law.
    const auto barsAt = [&](const Break& at, double* out) {
        if (at.knot < 0) {
            bars.forcesAt(at.w, out);
            return;
        }
        const Knot& knot = m_knots[static_cast<std::size_t>(at.knot)];
        for (int c = 0; c < 3; ++c) {
            out[c] = knot.total[c] - knot.concrete[c];
        }
    };

    m_samples.clear();
    double length = 0.0;
    // How the depth of the neutral axis moves with the place in the
    // top-fibre pivot.
    const double depthRate = path.axisDepth(1.0) - path.axisDepth(0.0);
    std::size_t knot = 0;
    double barsA[3];
    double barsB[3];
    barsAt(m_breaks.front(), barsA);
    double ratioA = m_ratioAt(m_breaks.front().w);
    for (std::size_t i = 0; i + 1 < m_breaks.size(); ++i) {
        const double a = m_breaks[i].w;
        const double b = m_breaks[i + 1].w;
        barsAt(m_breaks[i + 1], barsB);
        const double ratioB = m_ratioAt(b);
        // The knots' step that holds the piece: the concrete's Hermite arc.
        while (knot + 2 < m_knots.size() && m_knots[knot + 1].w <= a) {
            ++knot;
        }
        const Knot& k0 = m_knots[knot];
        const Knot& k1 = m_knots[knot + 1];
        const double h = k1.w - k0.w;
        // Between two breaks no bar passes a limit of its law: its stress
        // moves evenly with its strain, which moves evenly with the place in
        // the rebar and the interior pivots, and with the inverse of the
        // depth of the neutral axis in the top-fibre pivot; so does the
        // ratio. There the piece runs along the logarithm of the depth,
        // which the concrete (even in the place, so in the depth) and the
        // bars (even in its inverse) both follow smoothly.
        const double depthA = path.axisDepth(a - 1.0);
        const double depthB = path.axisDepth(b - 1.0);
        const bool logDepth = a >= 1.0 && b <= 2.0 && depthA > 0.0 && depthB > 0.0 && depthA != depthB;
        const double dv = logDepth ? std::log(depthB / depthA) : b - a;
        Sample piece{};
        piece.w0 = a;
        piece.w1 = b;
        piece.ratio0 = ratioA;
        piece.ratio1 = ratioB;
        // Along the logarithm of the depth the ratio follows the inverse of
        // the depth: its share of the piece's change at the fraction u of
        // v is expm1(-u dv) / expm1(-dv).
        piece.logDepth = logDepth ? dv : 0.0;
        piece.inverseFall = logDepth ? 1.0 / std::expm1(-dv) : 0.0;
        double barRate[3];
        for (int c = 0; c < 3; ++c) {
            const double change = barsB[c] - barsA[c];
            barRate[c] = logDepth ? change / (1.0 / depthB - 1.0 / depthA) : (b > a ? change / (b - a) : 0.0);
        }
        // The derivative of the concrete's Hermite arc, per unit of place,
        // as a quadratic in the fraction t of the knots' step.
        double arc[3][3];
        for (int c = 0; c < 3; ++c) {
            const double chord = h > 0.0 ? 6.0 * (k1.concrete[c] - k0.concrete[c]) / h : 0.0;
            arc[c][0] = k0.rateAfter[c];
            arc[c][1] = chord - 4.0 * k0.rateAfter[c] - 2.0 * k1.rateBefore[c];
            arc[c][2] = -chord + 3.0 * k0.rateAfter[c] + 3.0 * k1.rateBefore[c];
        }
        const double inverseStep = h > 0.0 ? 1.0 / h : 0.0;
        // The curve's speed along v, times |dv|, at the place w (and the
        // depth there, in the top-fibre pivot).
        const auto speedAt = [&](double w, double depth) {
            const double t = std::clamp((w - k0.w) * inverseStep, 0.0, 1.0);
            double velocity[3];
            for (int c = 0; c < 3; ++c) {
                const double concrete = (arc[c][2] * t + arc[c][1]) * t + arc[c][0];
                // Along the logarithm of the depth: the place moves by
                // depth / depthRate, the inverse of the depth by -1 / depth.
                velocity[c] = logDepth ? concrete * (depth / depthRate) - barRate[c] / depth : concrete + barRate[c];
            }
            return lengthOf(velocity, inverse) * std::fabs(dv);
        };
        double middle = 0.5 * (a + b);
        double depthMiddle = 0.0;
        if (logDepth) {
            depthMiddle = std::sqrt(depthA * depthB);
            middle = std::clamp(1.0 + path.axisFraction(depthMiddle), a, b);
        }
        piece.length = length;
        m_shape(piece, speedAt(a, depthA), speedAt(middle, depthMiddle), speedAt(b, depthB));
        length += piece.span;
        m_samples.push_back(piece);
        std::copy(barsB, barsB + 3, barsA);
        ratioA = ratioB;
    }
    m_measured = length > 0.0 && std::isfinite(length);
}

void VelboDirectionCurve::m_shape(Sample& piece, double speed0, double speedMiddle, double speed1)
{
    // The length of each half under the parabola of the speed, or, where
    // that parabola dips too low to be the speed of a curve, half of the
    // trapezoid's: both run on from one to the other.
    Sample::Half& first = piece.half[0];
    Sample::Half& second = piece.half[1];
    first.length = std::max((5.0 * speed0 + 8.0 * speedMiddle - speed1) / 24.0, (speed0 + speedMiddle) / 8.0);
    second.length = std::max((8.0 * speedMiddle + 5.0 * speed1 - speed0) / 24.0, (speedMiddle + speed1) / 8.0);
    piece.span = first.length + second.length;
    // Within each half the speed runs evenly from its value at one end to
    // its value at the other, scaled to the half's length: the length is a
    // quadratic of the fraction of the half, whose inverse is exact, and
    // right where the speed starts or ends at nothing.
    const auto even = [](Sample::Half& half, double speedA, double speedB) {
        const double sum = speedA + speedB;
        const bool some = half.length > 0.0 && std::isfinite(half.length) && sum > 0.0;
        half.inverse = some ? 1.0 / half.length : 0.0;
        half.start = some ? speedA / sum : 0.5;
        half.bend = 1.0 - 2.0 * half.start;
    };
    even(first, speed0, speedMiddle);
    even(second, speedMiddle, speed1);
}

double VelboDirectionCurve::m_fractionAt(const Sample& piece, double g)
{
    // On a half, at the fraction t of it, the length's fraction is
    // f = 2 a t + (1 - 2 a) t^2, a the share of the speed at its start:
    // t = f / (a + sqrt(a^2 + (1 - 2 a) f)), which never divides by nothing
    // where f is more than nothing.
    const bool later = g > piece.half[0].length;
    const Sample::Half& half = piece.half[later ? 1 : 0];
    const double f = std::clamp((later ? g - piece.half[0].length : g) * half.inverse, 0.0, 1.0);
    const double t = f > 0.0 ? f / (half.start + std::sqrt(half.start * half.start + half.bend * f)) : 0.0;
    return (later ? 0.5 : 0.0) + 0.5 * t;
}

double VelboDirectionCurve::ratioAtShare(double share, std::size_t& cursor) const
{
    if (!m_path) {
        return share;
    }
    const Sample& last = m_samples.back();
    if (m_measured) {
        // The ends as they are: near an end where the curve stops moving
        // the fraction of a piece changes fastest with its length.
        if (!(share < 1.0)) {
            return last.ratio1;
        }
        const double target = share * (last.length + last.span);
        // The first piece whose end lies beyond the target (or the last):
        // the same piece from wherever the cursor starts, pieces of no
        // length included, so that the ratio does not depend on what was
        // asked before.
        const auto beyond = [this, target](std::size_t k) {
            return m_samples[k].length + m_samples[k].span > target;
        };
        std::size_t k = std::min(cursor, m_samples.size() - 1);
        while (k > 0 && beyond(k - 1)) {
            --k;
        }
        while (k + 1 < m_samples.size() && !beyond(k)) {
            ++k;
        }
        cursor = k;
        const Sample& piece = m_samples[k];
        const double u = std::clamp(m_fractionAt(piece, target - piece.length), 0.0, 1.0);
        const double q =
            piece.logDepth != 0.0 ? std::clamp(std::expm1(-u * piece.logDepth) * piece.inverseFall, 0.0, 1.0) : u;
        return piece.ratio0 + q * (piece.ratio1 - piece.ratio0);
    }
    return m_ratioAt(share * last.w1);
}

double VelboDirectionCurve::rebarPivotShare(double ratio) const
{
    if (!m_path) {
        return 0.0;
    }
    const double w = m_path->rebarPivotFraction(ratio);
    const Sample& last = m_samples.back();
    if (!m_measured) {
        return w / last.w1;
    }
    for (const Sample& piece : m_samples) {
        if (w <= piece.w1) {
            // The rebar pivot's pieces run along the place itself: the
            // length where the piece's cubics reach the place's fraction,
            // by halving, since they give the fraction of a length only.
            const double u = piece.w1 > piece.w0 ? std::clamp((w - piece.w0) / (piece.w1 - piece.w0), 0.0, 1.0) : 1.0;
            double low = 0.0;
            double high = piece.span;
            for (int step = 0; step < 64 && low < high; ++step) {
                const double middle = 0.5 * (low + high);
                if (middle <= low || middle >= high) {
                    break;
                }
                (m_fractionAt(piece, middle) < u ? low : high) = middle;
            }
            return (piece.length + high) / (last.length + last.span);
        }
    }
    return 1.0;
}

bool VelboDirectionCurve::endForces(double ratio, double* forces) const
{
    if (!m_path || m_knots.empty()) {
        return false;
    }
    for (const Knot* end : {&m_knots.front(), &m_knots.back()}) {
        if (m_ratioAt(end->w) == ratio) {
            std::copy(end->total, end->total + 3, forces);
            return true;
        }
    }
    return false;
}

VelboDirectionCurve VelboDirectionCurve::measured() const
{
    VelboDirectionCurve copy;
    copy.m_ratioDivision = m_ratioDivision;
    copy.m_path = m_path;
    copy.m_measured = m_measured;
    if (!m_knots.empty()) {
        copy.m_knots = {m_knots.front(), m_knots.back()};
    }
    copy.m_samples = m_samples;
    return copy;
}
