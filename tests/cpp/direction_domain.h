#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <optional>
#include <vector>

#include "velbocore/velboareaproperties.h"
#include "velbocore/velbobarforces.h"
#include "velbocore/velbobilinear.h"
#include "velbocore/velbodirectioncurve.h"
#include "velbocore/velbodirectionratios.h"
#include "velbocore/velbodomainevaluator.h"
#include "velbocore/velbonode2d.h"
#include "velbocore/velbosecdeformrc.h"
#include "velbocore/velbosectionforces.h"
#include "velbocore/velbosectionmodel.h"
#include "velbocore/velbostrainpath.h"

// A section's domain set up as a build sets it up, for the tests of the
// evaluator, of a direction's curve and of its ratios.

// Directions of every quadrant, on and off the axes, in degrees.
inline constexpr double kAngles[] = {0.0, 37.5, 90.0, 150.0, 180.0, 247.5, 315.0};

// Whether the direction has strain planes, as a build asks: a positive
// span under a path of finite length. Bars far below the concrete lie above
// it in the opposite directions, which a build leaves to the model.
inline bool hasPlanes(const VelboStrainPath& path)
{
    return VelboStrainPath::span(path.ranges()) == VelboStrainPath::SPAN_POSITIVE && std::isfinite(path.length());
}

// An evaluator of a model, as a build makes it: the limits of its path
// (those of the model's deformator unless given) and the deformator's
// slicing law, moments about the concrete barycentre, the saved geometry
// read, and one workspace.
struct Evaluated {
    VelboSecDeformRC deformator;
    VelboNode2D g;
    VelboDomainEvaluator evaluator;
    VelboSectionForces forces;
    VelboDomainEvaluator::Workspace workspace;

    explicit Evaluated(VelboSectionModel& model, const std::optional<VelboStrainPath::Limits>& limits = std::nullopt)
        : deformator(&model),
          g(model.sectionCalcSolidBarycenter()),
          evaluator(model,
                    limits ? *limits
                           : VelboStrainPath::Limits{deformator.maxTopTrac(), deformator.maxTopComp(),
                                                     deformator.maxBotTrac(), deformator.maxCompUniform()},
                    *deformator.clsLaw(), g),
          workspace(evaluator, forces)
    {
        evaluator.readGeometry(model);
    }
};

// A section's domain: its evaluator, what every direction's curve is taken
// with (its scale from the uniform states and the concrete's radius of
// gyration), and the forces of its bars.
struct DomainOf : Evaluated {
    using PilotForces = VelboDirectionCurve::PilotForces;
    using PlaneRate = VelboStrainPath::PlaneRate;

    VelboDirectionCurve::Domain domain{};
    std::size_t circles;
    VelboBarForces bars;

    explicit DomainOf(VelboSectionModel& model, const std::optional<VelboStrainPath::Limits>& limits = std::nullopt)
        : Evaluated(model, limits),
          circles(static_cast<std::size_t>(evaluator.circles())),
          bars(evaluator.barLaw(), circles)
    {
        const std::vector<double>& slices = evaluator.sliceStrains();
        domain.concreteStart = *std::max_element(slices.begin(), slices.end());
        domain.momentX = evaluator.momentX();
        domain.momentY = evaluator.momentY();
        const VelboStrainPath first = evaluator.turnTo(0.0, workspace);
        double tension[3];
        double compression[3];
        EXPECT_TRUE(evaluator.point(first, 0.0, workspace, tension));
        EXPECT_TRUE(evaluator.point(first, 1.0, workspace, compression));
        domain.scale = VelboDirectionCurve::scaleOf(
            tension[0], compression[0], VelboDirectionCurve::radiusOfGyration(model.sectionCalcSolidAreaProperties()));
    }

    // The evaluator's pilot planes of the path. `ask` is told the ratio of
    // every plane before it is made, and refuses it by returning false.
    template <typename Ask>
    auto pilotOf(const VelboStrainPath& path, Ask ask)
    {
        return [this, &path, ask](double ratio, const PlaneRate* rates, int count, PilotForces& out) mutable {
            return ask(ratio) && evaluator.pilot(path, ratio, rates, count, workspace, out);
        };
    }

    // Takes the curve of the path with the evaluator's pilot, on the given
    // forces of the bars or on the domain's own.
    template <typename Ask>
    bool take(const VelboStrainPath& path, VelboDirectionCurve& curve, VelboBarForces& barForces, Ask ask)
    {
        return curve.take(path, domain, workspace.bars(), workspace.cosine(), workspace.sine(), barForces,
                          pilotOf(path, ask));
    }
    bool take(const VelboStrainPath& path, VelboDirectionCurve& curve, VelboBarForces& barForces)
    {
        return take(path, curve, barForces, [](double) { return true; });
    }
    bool take(const VelboStrainPath& path, VelboDirectionCurve& curve) { return take(path, curve, bars); }

    // The ratios of the direction the workspace is turned to, its curve
    // taken with the evaluator's pilot; `asked` counts the planes, and
    // `refuse` has every one refused.
    std::optional<VelboDirectionRatios> ratios(const VelboStrainPath& path, const VelboBilinear* skip, int n,
                                               VelboDirectionCurve& curve, int* asked = nullptr,
                                               bool refuse = false)
    {
        return VelboDirectionRatios::ofDirection(path, skip, n, domain, workspace.bars(), workspace.cosine(),
                                                 workspace.sine(), bars, curve,
                                                 pilotOf(path, [asked, refuse](double) {
                                                     if (asked) ++*asked;
                                                     return !refuse;
                                                 }));
    }

    std::array<double, 3> point(const VelboStrainPath& path, double ratio)
    {
        std::array<double, 3> p{};
        EXPECT_TRUE(evaluator.point(path, ratio, workspace, p.data()));
        return p;
    }

    // The distance between two points in the domain's scale.
    double distance(const std::array<double, 3>& a, const std::array<double, 3>& b) const
    {
        const double fz = (b[0] - a[0]) / domain.scale.fz;
        const double mx = (b[1] - a[1]) / domain.scale.moment;
        const double my = (b[2] - a[2]) / domain.scale.moment;
        return std::sqrt(fz * fz + mx * mx + my * my);
    }
};
