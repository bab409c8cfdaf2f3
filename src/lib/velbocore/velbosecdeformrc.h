#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "velbocore/velbobarforces.h"
#include "velbocore/velbodirectioncurve.h"
#include "velbocore/velbodirectionratios.h"
#include "velbocore/velbosectiondeformator.h"
#include "velbocore/velbostrainpath.h"

class VelboBilinear;

// Deformator of a reinforced-concrete section: solid elements are concrete
// with one law, point elements are bars with another. defRatio sweeps the
// ultimate strain path from uniform tension (0) to uniform compression (1).
class VelboSecDeformRC final : public VelboSectionDeformator
{
public:
    enum InteractionSurfaceOptions
    {
        ISO_UNIFORM = 0,
        ISO_SKIP_SAME_BARVALUE = 1
    };

    explicit VelboSecDeformRC(VelboSectionModel* model);

    VelboSectionForces* deformatorForces(double deltaX, double deltaY, bool* ok) const override;
    void xRange(double* xTop, double* xBot) const override;
    void yRange(double* yTop, double* yBot) const override;
    double maxTopTrac() const override;
    double maxBotTrac() const override;
    double maxTopComp() const override;
    double maxBotComp() const override;
    double maxCompUniform() const override;
    double yPivot() const override;
    double deformationMaxLength() const override;
    VelboInteractionPoints* interactionSurface(int degreeDivision, int ratioDivision, int options) override;

    double xOverCompression() const;
    // The measured curves of every direction of a surface, as
    // interactionSurface takes them on the model path: each direction's
    // pilot made on the model turned to it, and measured at once in the
    // scale of the domain (skipBarLaw: for ISO_SKIP_SAME_BARVALUE, null for
    // ISO_UNIFORM). A direction whose points need no curve has none taken;
    // no curve at all when no point needs one, or when a plane cannot be
    // made. The model is left turned to the last direction.
    std::vector<VelboDirectionCurve> directionCurves(const VelboBilinear* skipBarLaw, int degreeDivision,
                                                     int ratioDivision);
    // The ratios of the points of the current direction, as
    // interactionSurface takes them, on the direction's measured curve.
    VelboDirectionRatios directionRatios(const VelboBilinear* skipBarLaw, int ratioDivision,
                                         const VelboDirectionCurve* curve) const;
    const VelboCostitutiveLaw* clsLaw() const;
    // True when the constructor found bars, or concrete elements, of more
    // than one law (and said so): the path then follows the last element's.
    bool mixedLaws() const;

    // Asked by interactionSurface between pieces of work, on the calling
    // thread only: true stops it, and it returns null without a message.
    void setInterruptCheck(std::function<bool()> interrupted);

private:
    // The limit strains of the two laws, asked in the order the path length takes them.
    VelboStrainPath::Limits m_limits() const;
    // The ranges of the model as it stands, or the held ones.
    VelboStrainPath::Ranges m_ranges() const;
    // True when the strain span of the ranges is positive and the path over
    // it of finite length; otherwise writes why the current direction has no
    // strain plane.
    bool m_directionHasPath(const VelboStrainPath::Ranges& r) const;

    // The surface made point by point on the model.
    VelboInteractionPoints* m_surfaceOnModel(const VelboNode2D& g, const VelboBilinear* skipBarLaw,
                                             int degreeDivision, int ratioDivision, int pointsPerDirection);
    // The point of the current direction at the ratio, made on the model
    // about g; null, after its message, when the surface has to be given up.
    std::unique_ptr<VelboSectionForces> m_pointOnModel(const VelboNode2D& g, double ratio);
    // The plane of a pilot at the ratio made on the model about g: the
    // point, and the concrete's forces and rates element by element.
    bool m_pilotOnModel(const VelboNode2D& g, double ratio, const VelboStrainPath::PlaneRate* rates, int count,
                        VelboDirectionCurve::PilotForces& forces);
    // Turns the model to direction i, its meshes made and its ranges held.
    void m_turnTo(int i, int degreeDivision);
    // The radius of gyration of the concrete in its saved geometry, to
    // which the model is put back.
    double m_radiusOfGyration();
    // What every direction's curve is taken with, on the model about g,
    // its scale from the uniform states of the first direction; none, after
    // a message, when those cannot be made. The model is left turned to the
    // first direction.
    std::optional<VelboDirectionCurve::Domain> m_domainOnModel(const VelboNode2D& g);
    // The ratios of the current direction, its curve taken on the model
    // when its points need one; none, after a message, when a plane cannot
    // be made.
    std::optional<VelboDirectionRatios> m_ratiosOnModel(const VelboNode2D& g, const VelboBilinear* skipBarLaw,
                                                        int ratioDivision,
                                                        const VelboDirectionCurve::Domain& domain,
                                                        VelboBarForces& barForces, VelboDirectionCurve& curve);
    // Leaves the model and this deformator as the last point of the path
    // leaves them: nodes turned by the last direction, meshes of the last
    // strain plane. False when that slicing fails.
    bool m_leaveLastPoint(const VelboBilinear* skipBarLaw, int degreeDivision, int ratioDivision);

    const VelboCostitutiveLaw* m_barLaw;
    const VelboCostitutiveLaw* m_clsLaw;
    // Held by interactionSurface while the geometry of a direction stays still,
    // so the strain planes of its points do not walk the elements again.
    std::optional<VelboStrainPath::Ranges> m_heldRanges;
    // Set by the constructor when the bars, or the concrete elements, do not
    // all have one law.
    bool m_mixedLaws;
    std::function<bool()> m_interrupted;
};
