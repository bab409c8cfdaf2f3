#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "velbocore/velbobarforces.h"
#include "velbocore/velbodirectioncurve.h"
#include "velbocore/velbostrainpath.h"

class VelboBilinear;

// The ratios of the points of one direction along its strain path, the one
// source of them for every way a domain is built. Without skipBarLaw there
// are ratioDivision + 1 points from uniform tension (0) to uniform
// compression (1); with it (ISO_SKIP_SAME_BARVALUE) ratio 0 and then
// ratioDivision + 1 points from the ratio where the bars start to yield, or,
// where no such ratio lies inside the path, ratioDivision + 1 points after 0.
//
// The first and the last ratio of each run are known from the path alone.
// The points between them lie at even steps of the length of the
// direction's curve of forces (VelboDirectionCurve), measured in the scale
// of the whole domain, so that point j of neighbouring directions are
// neighbours on the domain's surface; they need the measured curve. The
// ratios remember where on the curve they found the last one, so one
// thread reads them.
class VelboDirectionRatios
{
public:
    // curve: the direction's measured curve, which the ratios read while
    // they last; none is needed when the direction has no inner point.
    VelboDirectionRatios(const VelboStrainPath& path, const VelboBilinear* skipBarLaw, int ratioDivision,
                         const VelboDirectionCurve* curve = nullptr);

    // The ratios of a direction as every way of building a domain takes
    // them: when a point lies between its ends, its curve is taken first
    // (VelboDirectionCurve::take, with the bars of the direction turned back
    // by cosine and sine); none when a plane of the pilot cannot be made.
    // The ratios read the curve while they last.
    template <typename PilotAt>
    static std::optional<VelboDirectionRatios> ofDirection(const VelboStrainPath& path,
                                                           const VelboBilinear* skipBarLaw, int ratioDivision,
                                                           const VelboDirectionCurve::Domain& domain,
                                                           const std::vector<VelboBarForces::Bar>& bars,
                                                           double cosine, double sine, VelboBarForces& barForces,
                                                           VelboDirectionCurve& curve, PilotAt&& pilotAt)
    {
        const VelboDirectionRatios plain(path, skipBarLaw, ratioDivision);
        if (!plain.innerPoints()) {
            return plain;
        }
        if (!curve.take(path, domain, bars, cosine, sine, barForces, pilotAt)) {
            return std::nullopt;
        }
        return VelboDirectionRatios(path, skipBarLaw, ratioDivision, &curve);
    }

    // The number of points of the direction.
    int count() const { return m_count; }
    // Whether a point lies between the known ends, so that the ratios need
    // the measured curve.
    bool innerPoints() const;
    // The ratio of point j, 0 <= j < count(); they never fall.
    double ratio(int j) const;
    // The ratio of the last point, known without the curve.
    double last() const { return ratio(m_count - 1); }

private:
    enum Kind
    {
        KIND_UNIFORM,    // ratioDivision + 1 points from 0 to 1
        KIND_SKIP,       // 0, then ratioDivision + 1 points from where the bars yield
        KIND_SKIP_AFTER  // 0, then ratioDivision + 1 points after 0
    };

    Kind m_kind;
    int m_ratioDivision;
    // The share of the curve of one step between points.
    double m_shareStep;
    int m_count;
    // Where the skip option starts: the ratio where the bars start to yield.
    double m_skipStart;
    const VelboDirectionCurve* m_curve;
    // The share of the curve where the points of the skip option start.
    double m_startShare;
    // Where the curve found the last ratio asked for: points are mostly
    // asked for in order.
    mutable std::size_t m_step;
};
