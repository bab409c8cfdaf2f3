#include "velbocore/velbostrainpath.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "velbocore/velbosectionmodel.h"

VelboStrainPath::Ranges VelboStrainPath::rangesOf(const VelboSectionModel& model)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    Ranges r{nan, nan, nan, nan};
    model.sectionCalcSolidYRange(&r.clsTop, &r.clsBottom);
    model.sectionCalcPointYRange(&r.barTop, &r.barBottom);
    return r;
}

VelboStrainPath::Span VelboStrainPath::span(const Ranges& ranges)
{
    const double height = ranges.barBottom - ranges.clsTop;
    if (height > 0.0) {
        return SPAN_POSITIVE;
    }
    if (height == 0.0) {
        return SPAN_ZERO;
    }
    return height < 0.0 ? SPAN_NEGATIVE : SPAN_UNDEFINED;
}

double VelboStrainPath::limitsLength(const Limits& limits)
{
    return ((limits.topTrac - limits.topComp) + limits.botTrac) - limits.compUniform;
}

double VelboStrainPath::pivotDepth(const Ranges& ranges, double topComp, double compUniform)
{
    const double h = ranges.clsBottom - ranges.clsTop;
    return h * ((topComp - compUniform) / topComp);
}

double VelboStrainPath::overCompression(const Ranges& ranges, double topComp)
{
    const double h = ranges.clsBottom - ranges.clsTop;
    const double d = ranges.barBottom - ranges.clsTop;
    return (topComp * (h - d)) / h;
}

namespace {
// Measured in the bar strain, an interior pivot shorter than this share of
// the path packs the whole swing of the top strain into the last bits of the
// ratio: a ratio, rounded to 52 bits of the path, would set the planes of
// that stage to no more than some 32 bits of their swing. Such a stage is
// measured in the strain at the bottom of the concrete instead, which keeps
// every bit of the ratio for it.
constexpr double kHairBelowPivot = 0x1p-20;
}  // namespace

VelboStrainPath::VelboStrainPath(const Limits& limits, const Ranges& ranges)
    : m_ranges(ranges)
    , m_a(limits.topTrac)
    , m_b(-limits.topComp)
    , m_s(limits.botTrac)
    , m_d(-limits.compUniform)
    , m_e(-overCompression(ranges, limits.topComp))
    , m_length(0.0)
    , m_pivot(pivotDepth(ranges, limits.topComp, limits.compUniform))
    , m_interiorByBottom(false)
    , m_span(ranges.barBottom - ranges.clsTop)
    , m_height(ranges.clsBottom - ranges.clsTop)
    , m_firstAxis(0.0)
    , m_inverseLength(0.0)
{
    if (m_s + m_e < 0.0) {
        // The top-fibre pivot would start with the bottom of the concrete
        // already compressed, and the bar stretched beyond S: the plane of
        // the rebar pivot meets the pivot depth at -D first. The rebar pivot
        // ends there, on the first plane of the interior pivot.
        m_b = m_d + (m_s + m_d) * (m_pivot / (m_span - m_pivot));
        m_e = -m_s;
    }
    // With the limits' own B, bit for bit limitsLength.
    m_length = ((m_a + m_b) + m_s) + m_d;
    m_interiorByBottom = m_e > m_d - kHairBelowPivot * m_length;
    m_firstAxis = (m_b * m_span) / (m_s + m_b);
    if (m_interiorByBottom) {
        // The bar strain runs from S down to -E, then the strain at the
        // bottom of the concrete from 0 down to -D.
        m_length = (((m_a + m_b) + m_s) + m_e) + m_d;
    }
    m_inverseLength = 1.0 / m_length;
}

void VelboStrainPath::plane(double ratio, double* xTop, double* xBot) const
{
    const double t = ratio * m_length;
    const double topPivotEnd = m_stageStart(2);
    double top = -m_d;
    double bot = -m_d;
    if (0.0 <= t && t < m_a + m_b) {
        // uniform tension (t = 0), then the rebar pivot
        m_stagePlane(STAGE_REBAR_PIVOT, t, &top, &bot);
    } else if (m_a + m_b <= t && t < topPivotEnd) {
        m_stagePlane(STAGE_TOP_PIVOT, t, &top, &bot);
    } else if (topPivotEnd <= t && t < (m_interiorByBottom ? m_length : ((m_a + m_b) + m_s) + m_d)) {
        m_stagePlane(STAGE_INTERIOR_PIVOT, t, &top, &bot);
    }
    // else: uniform compression

    if (xTop) {
        *xTop = top;
    }
    if (xBot) {
        *xBot = bot;
    }
}

void VelboStrainPath::m_stagePlane(Stage stage, double t, double* top, double* bot) const
{
    const double a = m_a;
    const double b = m_b;
    const double s = m_s;
    const double d = m_d;
    switch (stage) {
    case STAGE_REBAR_PIVOT:
        *top = a - t;
        *bot = s;
        break;
    case STAGE_TOP_PIVOT:
        *top = -b;
        *bot = ((a + b) + s) - t;
        break;
    case STAGE_INTERIOR_PIVOT: {
        // the plane keeps the strain -d at depth m_pivot
        const double h = m_ranges.barBottom - m_ranges.clsTop;
        if (m_interiorByBottom) {
            // the strain at the bottom of the concrete going from 0 to -d
            const double bottom = m_stageStart(STAGE_INTERIOR_PIVOT) - t;
            const double slope = (bottom + d) / ((m_ranges.clsBottom - m_ranges.clsTop) - m_pivot);
            *bot = -d + slope * (h - m_pivot);
            *top = -d - slope * m_pivot;
        } else {
            // the bar strain going from -e to -d
            *bot = ((a + b) + s) - t;
            *top = -d - (*bot + d) * (m_pivot / (h - m_pivot));
        }
        break;
    }
    }
}

double VelboStrainPath::m_stageStart(int stage) const
{
    switch (stage) {
    case STAGE_REBAR_PIVOT:
        return 0.0;
    case STAGE_TOP_PIVOT:
        return m_a + m_b;
    case STAGE_INTERIOR_PIVOT:
        return ((m_a + m_b) + m_s) + m_e;
    default:
        return m_length;
    }
}

double VelboStrainPath::axisDepth(double fraction) const
{
    return m_firstAxis + fraction * (m_height - m_firstAxis);
}

double VelboStrainPath::axisFraction(double depth) const
{
    return (depth - m_firstAxis) / (m_height - m_firstAxis);
}

double VelboStrainPath::ratioInStage(Stage stage, double fraction) const
{
    const double a = m_a;
    const double b = m_b;
    const double s = m_s;
    double t = 0.0;
    switch (stage) {
    case STAGE_REBAR_PIVOT:
        // the top strain from a down to -b
        t = fraction * (a + b);
        break;
    case STAGE_TOP_PIVOT:
        if (!(s + m_e > 0.0)) {
            // an empty stage: the rebar pivot ends where the interior one starts
            t = a + b;
            break;
        }
        // the neutral axis from its depth at bar strain s down to the bottom
        // of the concrete, where the bar strain is -e
        t = ((a + b) + s) - ((b * m_span) / axisDepth(fraction) - b);
        break;
    case STAGE_INTERIOR_PIVOT: {
        // the strain at the bottom of the concrete, and with it every strain
        // of the plane, moves evenly with the distance along the path
        const double start = m_stageStart(2);
        t = start + fraction * (m_length - start);
        break;
    }
    }
    // The end of the path is uniform compression exactly; rounding may carry
    // a plane at an end of the path a hair beyond it.
    return t >= m_length ? 1.0 : std::clamp(t * m_inverseLength, 0.0, 1.0);
}

double VelboStrainPath::fractionInStage(Stage stage, double ratio) const
{
    const double start = m_stageStart(stage);
    const double end = m_stageStart(stage + 1);
    if (!(end > start)) {
        return 0.0;
    }
    const double t = std::clamp(ratio * m_length, start, end);
    if (stage == STAGE_TOP_PIVOT) {
        // t = (a + b + s) - (b * span / x - b), x the axis depth
        const double depth = (m_b * m_span) / (((m_a + m_b) + m_s) + m_b - t);
        return std::clamp(axisFraction(depth), 0.0, 1.0);
    }
    return (t - start) / (end - start);
}

VelboStrainPath::PlaneRate VelboStrainPath::planeRate(Stage stage, double fraction) const
{
    // The rates along the path (per unit of distance), times how fast the
    // distance moves with the fraction.
    double alongTop = 0.0;
    double alongBot = 0.0;
    double distance = 0.0;
    switch (stage) {
    case STAGE_REBAR_PIVOT:
        alongTop = -1.0;
        distance = m_a + m_b;
        break;
    case STAGE_TOP_PIVOT:
        if (!(m_s + m_e > 0.0)) {
            // an empty stage
            break;
        }
        {
            // t = (a + b + s) - (b * span / x - b), x the axis depth
            const double depth = axisDepth(fraction);
            alongBot = -1.0;
            distance = (m_b * m_span) * (m_height - m_firstAxis) / (depth * depth);
        }
        break;
    case STAGE_INTERIOR_PIVOT:
        distance = m_length - m_stageStart(2);
        if (m_interiorByBottom) {
            const double below = m_height - m_pivot;
            alongBot = -(m_span - m_pivot) / below;
            alongTop = m_pivot / below;
        } else {
            alongBot = -1.0;
            alongTop = m_pivot / (m_span - m_pivot);
        }
        break;
    }
    return PlaneRate{alongTop * distance, alongBot * distance};
}

double VelboStrainPath::stageFraction(Stage stage, double depth, double strain) const
{
    // Every strain of the plane moves linearly with the distance along a
    // stage: the distance where the strain at the depth is reached, from the
    // planes at the stage's own ends, then its fraction.
    const double start = m_stageStart(stage);
    const double end = m_stageStart(stage + 1);
    const auto strainAt = [&](double t) {
        double top = 0.0;
        double bot = 0.0;
        m_stagePlane(stage, t, &top, &bot);
        return top + (bot - top) * (depth / m_span);
    };
    const double first = strainAt(start);
    const double u = (strain - first) / (strainAt(end) - first);
    if (!(u > 0.0 && u < 1.0)) {
        // Outside the stage, or not a number.
        return u;
    }
    return fractionInStage(stage, (start + u * (end - start)) * m_inverseLength);
}

double VelboStrainPath::rebarPivotFraction(double ratio) const
{
    return std::clamp((ratio * m_length) / (m_a + m_b), 0.0, 1.0);
}
