/*
 * Deforms a reinforced-concrete section model and builds its interaction domain. The constructor
 * takes one bar law and one concrete law from the model's elements. Those laws give the strain
 * limits, and the model's geometry gives the depth ranges; together they define a VelboStrainPath
 * whose ratio picks each deformation plane. interactionSurface first runs a parallel
 * VelboDomainSweep, then falls back to computing each point on the model. Each direction is
 * entered through m_turnTo, which turns the section, rebuilds its meshes and holds its ranges in
 * m_heldRanges until the calling method's ResetOnExit guard clears them. The point, pilot, domain
 * and ratio helpers depend on that held state being set first.
 */
#include "velbocore/velbosecdeformrc.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <iostream>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "coreobj/funclinear.h"
#include "velbocore/velbobilinear.h"
#include "velbocore/velbocostitutivelaw.h"
#include "velbocore/velbodirectionratios.h"
#include "velbocore/velbodomainsweep.h"
#include "velbocore/velbointeractionpoints.h"
#include "velbocore/velbonode2d.h"
#include "velbocore/velbosectionelement.h"
#include "velbocore/velbosectionforces.h"
#include "velbocore/velbosectionmodel.h"
#include "velbocore/velbotriangle.h"

// Stands for ranges or limits that cannot be had, such as when there is no model or no law.
static constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

namespace {
// Empties the held value when it goes: held ranges last no longer than the
// call that holds them, whatever way it ends.
template <typename T>
struct ResetOnExit {
    // Refers to the member optional, which outlives each guard because the guards are locals of
    // member calls.
    std::optional<T>& held;
    ~ResetOnExit() { held.reset(); }
};
}  // namespace

VelboSecDeformRC::VelboSecDeformRC(VelboSectionModel* model)
    : VelboSectionDeformator(model)
    , m_barLaw(nullptr)
    , m_clsLaw(nullptr)
    , m_mixedLaws(false)
{
    const std::vector<VelboSectionElement*> elements =
        model ? model->sectionElements() : std::vector<VelboSectionElement*>();

    // The last solid element supplies the concrete law and the last non-solid element the bar law;
    // every other element is only checked against them.
    const VelboSectionElement* lastConcrete = nullptr;
    const VelboSectionElement* lastBar = nullptr;
    for (const VelboSectionElement* element : elements) {
        if (element->elementIsSolid()) {
            lastConcrete = element;
        } else {
            lastBar = element;
        }
    }

    // With no bar, m_barLaw stays null, and each bar-limit query reports the problem and returns
    // 0.
    if (!lastBar) {
        std::cerr << "VelboSectionRC::VelboSectionRC()-ERR: None steel rebar !!!";
    } else {
        m_barLaw = lastBar->getCostitutiveLaw();
        for (const VelboSectionElement* element : elements) {
            // Laws are compared by pointer, so two separate law objects with equal values still
            // set m_mixedLaws.
            if (!element->elementIsSolid() && element->getCostitutiveLaw() != m_barLaw) {
                std::cerr << "VelboSectionRC::VelboSectionRC()-ERR: Rebars need have same costitutive law !!!";
                m_mixedLaws = true;
                break;
            }
        }
    }

    if (!lastConcrete) {
        std::cerr << "VelboSectionRC::VelboSectionRC()-ERR: None concrete elements !!!";
        // Returning here leaves m_clsLaw null.
        return;
    }
    m_clsLaw = lastConcrete->getCostitutiveLaw();
    for (const VelboSectionElement* element : elements) {
        if (element->elementIsSolid() && element->getCostitutiveLaw() != m_clsLaw) {
            std::cerr << "VelboSectionRC::VelboSectionRC()-ERR: Concrete need have same costitutive law !!!";
            m_mixedLaws = true;
            break;
        }
    }
}

// maxTopTrac and maxBotTrac both return the bar law's traction limit, so the top and bottom limits
// are equal.
double VelboSecDeformRC::maxTopTrac() const
{
    if (!m_barLaw) {
        std::cerr << "VelboSecDeformRC::maxTopTrac()-ERR: Legge costitutiva acciaio non definita";
        return 0.0;
    }
    return m_barLaw->maxTractionDef();
}

double VelboSecDeformRC::maxBotTrac() const
{
    if (!m_barLaw) {
        std::cerr << "VelboSecDeformRC::maxBotTrac()-ERR: Legge costitutiva acciaio non definita";
        return 0.0;
    }
    return m_barLaw->maxTractionDef();
}

// maxTopComp and maxBotComp both return the concrete law's compression limit.
double VelboSecDeformRC::maxTopComp() const
{
    if (!m_clsLaw) {
        std::cerr << "VelboSecDeformRC::maxTopComp()-ERR: Legge costitutiva calcestruzzo non definita";
        return 0.0;
    }
    return m_clsLaw->maxCompressionDef();
}

double VelboSecDeformRC::maxBotComp() const
{
    if (!m_clsLaw) {
        std::cerr << "VelboSecDeformRC::maxBotComp()-ERR: Legge costitutiva calcestruzzo non definita";
        return 0.0;
    }
    return m_clsLaw->maxCompressionDef();
}

double VelboSecDeformRC::maxCompUniform() const
{
    if (!m_clsLaw) {
        std::cerr << "VelboSecDeformRC::maxCompUniform()-ERR: Legge costitutiva calcestruzzo non definita";
        return 0.0;
    }
    return m_clsLaw->maxCompUniformDef();
}

VelboStrainPath::Limits VelboSecDeformRC::m_limits() const
{
    // Asked in this order on purpose: the messages of missing laws follow it.
    const double topTrac = maxTopTrac();
    const double topComp = maxTopComp();
    const double botTrac = maxBotTrac();
    const double compUniform = maxCompUniform();
    // Limits fields in order: top traction, top compression, bottom traction, uniform compression.
    return VelboStrainPath::Limits{topTrac, topComp, botTrac, compUniform};
}

VelboStrainPath::Ranges VelboSecDeformRC::m_ranges() const
{
    // Ranges held by m_turnTo for the current direction come before a fresh measurement of the
    // model; with no model every range is NaN.
    if (m_heldRanges) {
        return *m_heldRanges;
    }
    if (const VelboSectionModel* model = sectionModel()) {
        return VelboStrainPath::rangesOf(*model);
    }
    return VelboStrainPath::Ranges{kNaN, kNaN, kNaN, kNaN};
}

void VelboSecDeformRC::yRange(double* yTop, double* yBot) const
{
    // yTop is the top of the concrete and yBot the depth of the lowest bar.
    const VelboStrainPath::Ranges r = m_ranges();
    if (yTop) {
        *yTop = r.clsTop;
    }
    if (yBot) {
        *yBot = r.barBottom;
    }
}

double VelboSecDeformRC::yPivot() const
{
    const double topComp = maxTopComp();
    return VelboStrainPath::pivotDepth(m_ranges(), topComp, maxCompUniform());
}

double VelboSecDeformRC::deformationMaxLength() const
{
    // The path of the current direction: longer where the lowest bar lies
    // above the pivot depth.
    const VelboStrainPath::Limits limits = m_limits();
    return VelboStrainPath(limits, m_ranges()).length();
}

double VelboSecDeformRC::xOverCompression() const
{
    return VelboStrainPath::overCompression(m_ranges(), maxTopComp());
}

void VelboSecDeformRC::xRange(double* xTop, double* xBot) const
{
    // Writes the plane's ends at the current defRatio along the path of the current direction.
    VelboStrainPath(m_limits(), m_ranges()).plane(defRatio(), xTop, xBot);
}

// Sums the model's forces under the current deformation law, takes moments about (deltaX, deltaY)
// and turns them by the current angle. The caller owns the result. Without both laws or a model it
// returns null and sets ok to false.
VelboSectionForces* VelboSecDeformRC::deformatorForces(double deltaX, double deltaY, bool* ok) const
{
    if (!m_barLaw || !m_clsLaw) {
        std::cerr << "VelboSecDeformRC::deformatorForces-ERR: Legami costitutivi non definiti !!!";
        if (ok) {
            *ok = false;
        }
        return nullptr;
    }
    const VelboSectionModel* model = sectionModel();
    if (!model) {
        std::cerr << "VelboSecDeformRC::deformatorForces-ERR: Modello non presente !!!";
        if (ok) {
            *ok = false;
        }
        return nullptr;
    }
    VelboSectionForces* forces = new VelboSectionForces(model->sectionCalcForcesByLaw(deformationLaw()));
    forces->translate(deltaX, deltaY);
    forces->rotate(angle());
    if (ok) {
        *ok = true;
    }
    return forces;
}

VelboInteractionPoints* VelboSecDeformRC::interactionSurface(int degreeDivision, int ratioDivision, int options)
{
    VelboSectionModel* model = sectionModel();
    // Moments are taken about the concrete barycentre, which setAngle keeps
    // in place since it turns the section about that same point.
    const VelboNode2D g = model ? model->sectionCalcSolidBarycenter() : VelboNode2D();

    const VelboBilinear* barLaw = nullptr;
    long long pointsPerDirection = 0;
    switch (options) {
    case ISO_UNIFORM:
        // Example: with ratioDivision 4, ISO_UNIFORM gives 5 points per direction and
        // ISO_SKIP_SAME_BARVALUE gives 6, the latter only with a bilinear bar law.
        pointsPerDirection = ratioDivision + 1LL;
        break;
    case ISO_SKIP_SAME_BARVALUE:
        if (m_barLaw && m_barLaw->lawType() == VelboCostitutiveLaw::LT_BILINEAR) {
            barLaw = dynamic_cast<const VelboBilinear*>(m_barLaw);
        }
        if (!barLaw) {
            std::cerr << "VelboSecDeformRC::interactionSurface-ERR: only for [VelboBilinear] law !!!";
            return nullptr;
        }
        pointsPerDirection = ratioDivision + 2LL;
        break;
    default:
        std::cerr << "VelboSecDeformRC::interactionSurface-ERR: Option unavailable !!!";
        return nullptr;
    }
    // This is checked after the option, so an unknown option is reported first.
    if (degreeDivision < 1 || ratioDivision < 1) {
        std::cerr << "VelboSecDeformRC::interactionSurface-ERR: degree and ratio divisions must be 1 or more !!!\n";
        return nullptr;
    }

    // The point count must fit an int; it is counted in long long, where
    // each factor fits.
    const long long directions = 4LL * degreeDivision + 1;
    // The test divides instead of multiplying, so the product is never formed before it is known
    // to fit.
    if (pointsPerDirection > INT_MAX / directions) {
        std::cerr << "VelboSecDeformRC::interactionSurface-ERR: too many points !!!\n";
        return nullptr;
    }

    // The sweep is tried only with a model and both laws.
    if (model && m_barLaw && m_clsLaw) {
        VelboDomainSweep sweep(*model, m_limits(), *m_clsLaw, g, barLaw, degreeDivision, ratioDivision,
                               m_radiusOfGyration());
        // The model is left as the last point leaves it while the workers
        // run: they read its laws, never its nodes or meshes.
        bool lastSliced = true;
        // Called by the sweep to leave the model at the last point, recording whether that slicing
        // succeeded.
        const auto leaveModel = [&] { lastSliced = m_leaveLastPoint(barLaw, degreeDivision, ratioDivision); };
        // On success the sweep's points are handed back, unless the model could not be set to the
        // last point.
        if (sweep.run(sweep.threads(), leaveModel, m_interrupted)) {
            if (!lastSliced) {
                std::cerr << "VelboSecDeformRC::interactionSurface-ERR: errore di deformatorSliceFromLaw !!!";
                return nullptr;
            }
            return sweep.releasePoints();
        }
        // An interrupted sweep returns null and does not fall back to the model.
        if (sweep.interrupted()) {
            return nullptr;
        }
    }
    // What the sweep does not reproduce is made, and reported, point by
    // point on the model.
    return m_surfaceOnModel(g, barLaw, degreeDivision, ratioDivision, static_cast<int>(pointsPerDirection));
}

// Sets the model to the domain's last point: i = 4*degreeDivision gives 360 degrees, with the last
// ratio. It then resets the meshes and slices with the concrete law. The held ranges are cleared
// on return.
bool VelboSecDeformRC::m_leaveLastPoint(const VelboBilinear* skipBarLaw, int degreeDivision, int ratioDivision)
{
    const ResetOnExit<VelboStrainPath::Ranges> heldRangesReset{m_heldRanges};
    m_turnTo(4 * degreeDivision, degreeDivision);
    // The last ratio needs no curve.
    setDefRatio(directionRatios(skipBarLaw, ratioDivision, nullptr).last());
    sectionModel()->meshesReset();
    return deformatorSliceFromLaw(m_clsLaw);
}

// The angle is 90*i/degreeDivision degrees: with degreeDivision 2, i = 3 gives 135.
void VelboSecDeformRC::m_turnTo(int i, int degreeDivision)
{
    VelboSectionModel* model = sectionModel();
    // Without this reset, m_ranges at the end would return the previous direction's held ranges
    // instead of measuring the turned model.
    m_heldRanges.reset();
    setAngle((90.0 * i) / degreeDivision);
    // Meshes of the turned geometry for every point of the direction, its
    // first points included.
    if (model) {
        model->meshesMake();
    }
    // The nodes stay where setAngle put them until the next direction.
    m_heldRanges = m_ranges();
}

// Produces one domain point at the given ratio. It checks for interruption first, then sets the
// ratio, resets the meshes, slices with the concrete law and takes the forces about g. It returns
// null on interruption, on a failed slice, on missing laws or model, or when a force is not
// finite.
std::unique_ptr<VelboSectionForces> VelboSecDeformRC::m_pointOnModel(const VelboNode2D& g, double ratio)
{
    if (m_interrupted && m_interrupted()) {
        return nullptr;
    }
    setDefRatio(ratio);
    if (VelboSectionModel* model = sectionModel()) {
        model->meshesReset();
    }
    if (!deformatorSliceFromLaw(m_clsLaw)) {
        std::cerr << "VelboSecDeformRC::interactionSurface-ERR: errore di deformatorSliceFromLaw !!!";
        return nullptr;
    }
    std::unique_ptr<VelboSectionForces> point(deformatorForces(g.xn(), g.yn(), nullptr));
    if (!point) {
        // deformatorForces has written its message.
        return nullptr;
    }
    // A domain never holds a point that is not a number.
    if (!std::isfinite(point->fz()) || !std::isfinite(point->mx()) || !std::isfinite(point->my())) {
        std::cerr << "VelboSecDeformRC::interactionSurface-ERR: forces not finite at " << angle() << " degrees, ratio "
                  << defRatio() << " !!!\n";
        return nullptr;
    }
    return point;
}

// Fills the total forces, the concrete-only forces and count rate rows for one ratio. It reads
// m_heldRanges, so it runs only after m_turnTo, and rates and forces.rate must each hold count
// entries.
bool VelboSecDeformRC::m_pilotOnModel(const VelboNode2D& g, double ratio, const VelboStrainPath::PlaneRate* rates,
                                      int count, VelboDirectionCurve::PilotForces& forces)
{
    const std::unique_ptr<VelboSectionForces> point = m_pointOnModel(g, ratio);
    if (!point) {
        return false;
    }
    forces.total[0] = point->fz();
    forces.total[1] = point->mx();
    forces.total[2] = point->my();
    // The concrete alone, and how fast it changes, summed as the model sums
    // its elements and moved and turned as the point is.
    const FuncLinear strain = deformationLaw();
    const VelboStrainPath::Ranges& r = *m_heldRanges;
    VelboSectionForces concrete;
    VelboSectionForces rate[2];
    FuncLinear rateFields[2];
    for (int k = 0; k < count; ++k) {
        // Each rate field is the line through (clsTop, xTop) and (barBottom, xBot), set by its
        // slope and its value at zero. Example: clsTop 0, barBottom 10, xTop 1 and xBot 3 give
        // slope 0.2 and value 1 at zero.
        const double slope = (rates[k].xBot - rates[k].xTop) / (r.barBottom - r.clsTop);
        rateFields[k].setB(slope);
        rateFields[k].setC(rates[k].xTop - r.clsTop * slope);
    }
    for (const VelboSectionElement* element : sectionModel()->sectionElements()) {
        if (!element->elementIsSolid()) {
            continue;
        }
        concrete += element->elementForcesByLaw(strain);
        // Only solid elements that are triangles add rates; other solid elements add to the
        // concrete forces alone.
        const VelboTriangle* triangle = dynamic_cast<const VelboTriangle*>(element);
        for (int k = 0; k < count && triangle; ++k) {
            rate[k] += triangle->elementForceRatesByLaw(strain, rateFields[k]);
        }
    }
    // Moves and turns each sum exactly as deformatorForces does with the total, so all three rows
    // share one frame.
    const auto store = [&](VelboSectionForces& f, double* out) {
        f.translate(g.xn(), g.yn());
        f.rotate(angle());
        out[0] = f.fz();
        out[1] = f.mx();
        out[2] = f.my();
    };
    store(concrete, forces.concrete);
    for (int k = 0; k < count; ++k) {
        store(rate[k], forces.rate[k]);
    }
    return true;
}

// Clears the held ranges and restores the model's saved geometry, leaving the section unturned,
// before the radius is taken.
double VelboSecDeformRC::m_radiusOfGyration()
{
    VelboSectionModel* model = sectionModel();
    m_heldRanges.reset();
    model->sectionRestoreGeometry();
    return VelboDirectionCurve::radiusOfGyration(model->sectionCalcSolidAreaProperties());
}

std::optional<VelboDirectionCurve::Domain> VelboSecDeformRC::m_domainOnModel(const VelboNode2D& g)
{
    // The radius is taken first because it restores the geometry that m_turnTo then turns to angle
    // 0.
    VelboDirectionCurve::Domain domain{};
    const double radius = m_radiusOfGyration();
    domain.concreteStart = VelboDirectionCurve::concreteStartOf(m_clsLaw->lawLimits());
    domain.momentX = g.xn();
    domain.momentY = g.yn();
    // The uniform states of the first direction, as the sweep takes them.
    m_turnTo(0, 1);
    // Ratio 0 gives the uniform-tension point and ratio 1 the uniform-compression point; their
    // axial forces and the radius set the scale.
    const std::unique_ptr<VelboSectionForces> tension = m_pointOnModel(g, 0.0);
    if (!tension) {
        return std::nullopt;
    }
    const std::unique_ptr<VelboSectionForces> compression = m_pointOnModel(g, 1.0);
    if (!compression) {
        return std::nullopt;
    }
    domain.scale = VelboDirectionCurve::scaleOf(tension->fz(), compression->fz(), radius);
    return domain;
}

std::optional<VelboDirectionRatios> VelboSecDeformRC::m_ratiosOnModel(const VelboNode2D& g,
                                                                       const VelboBilinear* skipBarLaw,
                                                                       int ratioDivision,
                                                                       const VelboDirectionCurve::Domain& domain,
                                                                       VelboBarForces& barForces,
                                                                       VelboDirectionCurve& curve)
{
    // Reads m_heldRanges, so it runs only after m_turnTo for this direction.
    const VelboStrainPath path(m_limits(), *m_heldRanges);
    // The bars as the elements list them, in the direction's geometry.
    std::vector<VelboBarForces::Bar> bars;
    for (const VelboSectionElement* element : sectionModel()->sectionElements()) {
        if (!element->elementIsSolid()) {
            const VelboNode2D centre = element->elementCalcBarycenter();
            bars.push_back(VelboBarForces::Bar{centre.xn(), centre.yn(), element->elementCalcArea()});
        }
    }
    double cosine = 1.0;
    double sine = 0.0;
    // The cosine and sine of the direction's angle, exact at quarter turns.
    VelboNode2D::turnOf(angle(), &cosine, &sine);
    const auto pilotAt = [&](double ratio, const VelboStrainPath::PlaneRate* rates, int count,
                             VelboDirectionCurve::PilotForces& forces) {
        return m_pilotOnModel(g, ratio, rates, count, forces);
    };
    return VelboDirectionRatios::ofDirection(path, skipBarLaw, ratioDivision, domain, bars, cosine, sine, barForces,
                                             curve, pilotAt);
}

// Returns one curve per direction. The result is empty without a model, without both laws, with a
// division below 1, or when the domain fails. It is also empty when any direction's ratios fail,
// or when no direction has inner points.
std::vector<VelboDirectionCurve> VelboSecDeformRC::directionCurves(const VelboBilinear* skipBarLaw,
                                                                   int degreeDivision, int ratioDivision)
{
    std::vector<VelboDirectionCurve> curves;
    VelboSectionModel* model = sectionModel();
    if (!model || !m_barLaw || !m_clsLaw || degreeDivision < 1 || ratioDivision < 1) {
        return curves;
    }
    const ResetOnExit<VelboStrainPath::Ranges> heldRangesReset{m_heldRanges};
    const VelboNode2D g = model->sectionCalcSolidBarycenter();
    const std::optional<VelboDirectionCurve::Domain> domain = m_domainOnModel(g);
    if (!domain) {
        return curves;
    }
    const int directions = 4 * degreeDivision + 1;
    VelboBarForces barForces(*m_barLaw, static_cast<std::size_t>(model->sectionPointElementsSize()));
    VelboDirectionCurve curve(ratioDivision,
                              barForces.turnRoom(static_cast<std::size_t>(model->sectionPointElementsSize())));
    // What a direction with no point between its ends gives.
    const VelboDirectionCurve untaken(ratioDivision, 0);
    bool any = false;
    for (int i = 0; i < directions; ++i) {
        m_turnTo(i, degreeDivision);
        const std::optional<VelboDirectionRatios> ratios =
            m_ratiosOnModel(g, skipBarLaw, ratioDivision, *domain, barForces, curve);
        if (!ratios) {
            return {};
        }
        any = any || ratios->innerPoints();
        // A direction without inner points gets the shared empty curve, and the working curve is
        // reused by the next direction.
        curves.push_back(ratios->innerPoints() ? curve.measured() : untaken);
    }
    if (!any) {
        curves.clear();
    }
    return curves;
}

VelboInteractionPoints* VelboSecDeformRC::m_surfaceOnModel(const VelboNode2D& g, const VelboBilinear* skipBarLaw,
                                                          int degreeDivision, int ratioDivision,
                                                          int pointsPerDirection)
{
    const int directions = 4 * degreeDivision + 1;
    // Released, with the points stored so far, on every way out but success.
    std::unique_ptr<VelboInteractionPoints> points(new VelboInteractionPoints(
        directions * pointsPerDirection, static_cast<unsigned int>(pointsPerDirection)));
    int k = 0;
    const ResetOnExit<VelboStrainPath::Ranges> heldRangesReset{m_heldRanges};
    // Without a law the first point says which is missing.
    const bool lawsGiven = m_barLaw && m_clsLaw;

    // Every direction's path is tested before any plane is made: turning
    // the model takes far less than making its points.
    if (lawsGiven) {
        // Each direction is only turned here, without building meshes, and the first one without a
        // path ends the whole surface.
        for (int i = 0; i < directions; ++i) {
            m_heldRanges.reset();
            setAngle((90.0 * i) / degreeDivision);
            if (!m_directionHasPath(m_ranges())) {
                return nullptr;
            }
        }
    }
    // What every direction's curve is taken with, when a direction needs one.
    std::optional<VelboDirectionCurve::Domain> domain;
    std::optional<VelboBarForces> barForces;
    std::optional<VelboDirectionCurve> curve;
    // Tested on the path of the angle the loop above left, the last direction's; without laws the
    // test is skipped.
    if (lawsGiven && VelboDirectionRatios(VelboStrainPath(m_limits(), m_ranges()), skipBarLaw, ratioDivision)
                         .innerPoints()) {
        domain = m_domainOnModel(g);
        if (!domain) {
            return nullptr;
        }
        const std::size_t bars = static_cast<std::size_t>(sectionModel()->sectionPointElementsSize());
        barForces.emplace(*m_barLaw, bars);
        curve.emplace(ratioDivision, barForces->turnRoom(bars));
    }
    for (int i = 0; i < directions; ++i) {
        m_turnTo(i, degreeDivision);
        const std::optional<VelboDirectionRatios> ratios =
            domain ? m_ratiosOnModel(g, skipBarLaw, ratioDivision, *domain, *barForces, *curve)
                   : std::optional<VelboDirectionRatios>(directionRatios(skipBarLaw, ratioDivision, nullptr));
        if (!ratios) {
            return nullptr;
        }
        for (int j = 0; j < ratios->count(); ++j) {
            std::unique_ptr<VelboSectionForces> point = m_pointOnModel(g, ratios->ratio(j));
            if (!point) {
                return nullptr;
            }
            // k runs on across directions, so the points are stored direction after direction in
            // ratio order.
            points->interactionPointsInsertAt(k, point.release());
            ++k;
        }
    }
    return points.release();
}

bool VelboSecDeformRC::m_directionHasPath(const VelboStrainPath::Ranges& r) const
{
    const char* const error = "VelboSecDeformRC::interactionSurface-ERR: strain span of ";
    // Only a positive span with a finite path length passes; every other span is reported with the
    // current angle and fails.
    switch (VelboStrainPath::span(r)) {
    case VelboStrainPath::SPAN_POSITIVE:
        // A path longer than the largest double gives no plane a ratio.
        if (!std::isfinite(VelboStrainPath(m_limits(), r).length())) {
            std::cerr << "VelboSecDeformRC::interactionSurface-ERR: strain path of no finite length at " << angle()
                      << " degrees: the limit strains are too large !!!\n";
            return false;
        }
        return true;
    case VelboStrainPath::SPAN_ZERO:
        std::cerr << error << "zero height at " << angle()
                  << " degrees: the lowest bar lies on the top edge of the concrete !!!\n";
        break;
    case VelboStrainPath::SPAN_NEGATIVE:
        std::cerr << error << "negative height at " << angle()
                  << " degrees: the lowest bar lies above the top of the concrete !!!\n";
        break;
    case VelboStrainPath::SPAN_UNDEFINED:
        std::cerr << error << "undefined height at " << angle()
                  << " degrees: the top of the concrete or the lowest bar is not a number !!!\n";
        break;
    }
    return false;
}

VelboDirectionRatios VelboSecDeformRC::directionRatios(const VelboBilinear* skipBarLaw, int ratioDivision,
                                                      const VelboDirectionCurve* curve) const
{
    // Without both laws no ratio but the first is asked for, and it asks
    // nothing of the laws: the first point says which law is missing.
    const bool lawsGiven = skipBarLaw || (m_barLaw && m_clsLaw);
    // With skipBarLaw given, the limits are asked for even when a law is missing.
    const VelboStrainPath::Limits limits = lawsGiven ? m_limits() : VelboStrainPath::Limits{kNaN, kNaN, kNaN, kNaN};
    return VelboDirectionRatios(VelboStrainPath(limits, m_ranges()), skipBarLaw, ratioDivision, curve);
}

const VelboCostitutiveLaw* VelboSecDeformRC::clsLaw() const
{
    return m_clsLaw;
}

bool VelboSecDeformRC::mixedLaws() const
{
    return m_mixedLaws;
}

// An empty function means no interruption, because each check first tests whether m_interrupted is
// set.
void VelboSecDeformRC::setInterruptCheck(std::function<bool()> interrupted)
{
    m_interrupted = std::move(interrupted);
}
