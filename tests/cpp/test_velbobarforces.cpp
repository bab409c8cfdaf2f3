// The bars' forces along the strain path of a direction, worked out from the
// pieces of their law, against the forces summed bar by bar from the law's
// own formula; and the places where a bar passes a limit of its law,
// against those found by halving along each stage.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "coreobj/funcconst.h"
#include "coreobj/funcpoly.h"
#include "default_limits.h"
#include "direction_sections.h"

#include "velbocore/velbobarforces.h"
#include "velbocore/velbobilinear.h"
#include "velbocore/velbodirectioncurve.h"
#include "velbocore/velbodomainevaluator.h"
#include "velbocore/velbontc2008lb.h"
#include "velbocore/velboparabola.h"
#include "velbocore/velbosecdeformrc.h"
#include "velbocore/velbosectionforces.h"
#include "velbocore/velbostrainpath.h"

namespace {

using Bar = VelboBarForces::Bar;
using Stage = VelboStrainPath::Stage;

// A bar law and its stress from its own formula.
struct Law {
    std::string name;
    std::shared_ptr<const VelboCostitutiveLaw> law;
    double (*stress)(const VelboCostitutiveLaw&, double strain);
    double largest;  // the largest stress, for the tolerances
};

// Elastic, perfectly plastic: Es * strain up to +-fyd. The bars' strains
// on a path stay within the ultimate strains, where the law ends.
double bilinearStress(const VelboCostitutiveLaw& law, double strain)
{
    const VelboBilinear& b = dynamic_cast<const VelboBilinear&>(law);
    return std::clamp(b.Es() * strain, -b.fyd(), b.fyd());
}

// The parabola-rectangle: nothing in tension, fcd (2 e/ec2 - (e/ec2)^2) up
// to ec2, fcd beyond.
double parabolaStress(const VelboCostitutiveLaw& law, double strain)
{
    const VelboParabola& p = dynamic_cast<const VelboParabola&>(law);
    if (strain >= 0.0) return 0.0;
    if (strain <= p.ec2()) return p.fcd();
    const double e = strain / p.ec2();
    return p.fcd() * (2.0 * e - e * e);
}

const std::vector<Law>& laws()
{
    static const std::vector<Law> all = {
        {"B450C", std::shared_ptr<const VelboCostitutiveLaw>(
                      VelboNTC2008LB().buildLaw(VelboNTC2008LB::STEEL_B450C_BILINEAR)),
         bilinearStress, 450.0 / 1.15},
        // Yield strain 0.00217, beyond the concrete's ec2.
        {"fyd 434.783, Es 200000", std::make_shared<VelboBilinear>(434.783, 200000.0, 0.0675), bilinearStress,
         434.783},
        // Quadratic pieces: a law whose stress bends between its limits.
        {"C20/25 parabola", std::shared_ptr<const VelboCostitutiveLaw>(
                                VelboNTC2008LB().buildLaw(VelboNTC2008LB::CONCRETE_C2025_PARABOLA)),
         parabolaStress, 0.85 * 20.0 / 1.5},
    };
    return all;
}

// The bars of a direction, their path and what the points are taken about
// and turned back by.
struct Direction {
    std::string name;
    VelboStrainPath path;
    std::vector<Bar> bars;
    double momentX, momentY, cosine, sine;
};

// Directions drawn from a seed: concrete of 200 to 1000 from its top, 1 to
// 16 bars at any depth inside it, or, now and then, some far below it (4 to
// 6 concrete heights), or all at one depth; any moment point and turn.
std::vector<Direction> directions(std::uint64_t seed, int count)
{
    std::mt19937_64 engine(seed);
    const auto uniform = [&](double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(engine);
    };
    std::vector<Direction> out;
    for (int k = 0; k < count; ++k) {
        const double top = uniform(-500, 500);
        const double height = uniform(200, 1000);
        const int kind = std::uniform_int_distribution<int>(0, 5)(engine);  // 4: far below, 5: one depth
        const int bars = std::uniform_int_distribution<int>(1, 16)(engine);
        std::vector<Bar> b;
        const double oneDepth = top + uniform(20, height - 20);
        for (int i = 0; i < bars; ++i) {
            double y = top + uniform(20, height - 20);
            if (kind == 4 && i % 2 == 0) y = top + height * uniform(4, 6);
            if (kind == 5) y = oneDepth;
            b.push_back({uniform(-400, 400), y, uniform(50, 500)});
        }
        VelboStrainPath::Ranges ranges{top, top + height, HUGE_VAL, -HUGE_VAL};
        for (const Bar& bar : b) {
            ranges.barTop = std::min(ranges.barTop, bar.y);
            ranges.barBottom = std::max(ranges.barBottom, bar.y);
        }
        const double angle = uniform(0, 2 * std::acos(-1.0));
        out.push_back({"direction " + std::to_string(k) + (kind == 4 ? ", bars far below" : "") +
                           (kind == 5 ? ", bars at one depth" : ""),
                       VelboStrainPath(defaultLimits(), ranges), b, uniform(-300, 300), uniform(-300, 300),
                       std::cos(angle), std::sin(angle)});
    }
    return out;
}

// The ratio of the plane at the place w: stage s from s to s + 1.
double ratioAt(const VelboStrainPath& path, double w)
{
    const int stage = std::clamp(static_cast<int>(std::floor(w)), 0, VelboStrainPath::kStages - 1);
    return path.ratioInStage(static_cast<Stage>(stage), w - stage);
}

// The strain of the plane at the ratio at the depth y.
double strainAt(const VelboStrainPath& path, double ratio, double y)
{
    double top = 0.0;
    double bottom = 0.0;
    path.plane(ratio, &top, &bottom);
    const VelboStrainPath::Ranges& r = path.ranges();
    return top + (bottom - top) * ((y - r.clsTop) / (r.barBottom - r.clsTop));
}

// The bars' forces at the place w summed bar by bar: Fz, and the moments
// about the moment point turned back by the cosine and sine.
std::array<double, 3> summed(const Direction& d, const Law& law, double w)
{
    const double ratio = ratioAt(d.path, w);
    double fz = 0.0;
    double mx = 0.0;
    double my = 0.0;
    for (const Bar& bar : d.bars) {
        const double force = bar.area * law.stress(*law.law, strainAt(d.path, ratio, bar.y));
        fz += force;
        mx += force * (bar.y - d.momentY);
        my += force * (bar.x - d.momentX);
    }
    return {fz, mx * d.cosine - my * d.sine, mx * d.sine + my * d.cosine};
}

// The places where a bar passes a limit of the law strictly inside a stage,
// each found by halving the stage's fraction: within a stage the bar's
// strain moves one way.
std::vector<double> crossings(const Direction& d, const std::vector<double>& limits)
{
    std::vector<double> places;
    for (const Bar& bar : d.bars) {
        for (int s = 0; s < VelboStrainPath::kStages; ++s) {
            const Stage stage = static_cast<Stage>(s);
            const auto strain = [&](double f) { return strainAt(d.path, d.path.ratioInStage(stage, f), bar.y); };
            const double start = strain(0.0);
            const double end = strain(1.0);
            for (const double limit : limits) {
                if (!((start < limit && limit < end) || (end < limit && limit < start))) continue;
                double low = 0.0;
                double high = 1.0;
                for (int k = 0; k < 100; ++k) {
                    const double middle = 0.5 * (low + high);
                    ((strain(middle) < limit) == (start < limit) ? low : high) = middle;
                }
                places.push_back(s + 0.5 * (low + high));
            }
        }
    }
    std::sort(places.begin(), places.end());
    return places;
}

std::vector<double> turnsOf(const VelboBarForces& forces)
{
    std::vector<double> places;
    forces.turns(places);
    return places;
}

}  // namespace

// The formulas the checks below sum with are the laws' own stresses, over
// the strains of a path: from the concrete's ultimate strain to the bars'
// limit.
TEST(VelboBarForces, TheChecksStressesAreTheLaws)
{
    for (const Law& law : laws()) {
        SCOPED_TRACE(law.name);
        for (int k = 0; k <= 270; ++k) {
            const double strain = -0.0035 + 0.00005 * k;
            EXPECT_NEAR(law.stress(*law.law, strain), law.law->valueFx(strain, nullptr), 1e-12 * law.largest)
                << strain;
        }
    }
}

// At every place of the path the forces are the sum over the bars of area
// times the stress of the bar's strain, Fz and the moments about the moment
// point turned back by the cosine and sine; at the ends of the stages too.
TEST(VelboBarForces, ForcesAreTheSumOfTheBarsStressesTurnedBack)
{
    for (const Law& law : laws()) {
        for (const Direction& d : directions(61, 40)) {
            SCOPED_TRACE(law.name + ", " + d.name);
            VelboBarForces forces(*law.law, d.bars.size());
            ASSERT_TRUE(forces.readable());
            forces.set(d.path, d.bars, d.momentX, d.momentY, d.cosine, d.sine);
            double area = 0.0;
            double lever = 0.0;
            for (const Bar& bar : d.bars) {
                area += bar.area;
                lever = std::max({lever, std::fabs(bar.x - d.momentX), std::fabs(bar.y - d.momentY)});
            }
            const double tolerance = 1e-12 * area * law.largest;
            for (int k = 0; k <= 300; ++k) {
                const double w = 0.01 * k;
                double out[3];
                forces.forcesAt(w, out);
                const std::array<double, 3> expected = summed(d, law, w);
                EXPECT_NEAR(out[0], expected[0], tolerance) << "Fz at " << w;
                EXPECT_NEAR(out[1], expected[1], tolerance * lever) << "Mx at " << w;
                EXPECT_NEAR(out[2], expected[2], tolerance * lever) << "My at " << w;
            }
        }
    }
}

// The bars of a section's direction, as its workspace holds them, give what
// the evaluator's pilot plane gives besides the concrete.
TEST(VelboBarForces, ForcesAreWhatTheSectionGivesBesidesTheConcrete)
{
    std::vector<direction_sections::Layout> layouts = direction_sections::pivotLayouts();
    const std::vector<direction_sections::Layout>& many = direction_sections::manyBarLayouts();
    layouts.insert(layouts.end(), many.begin(), many.end());
    for (const direction_sections::Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        direction_sections::Section s(layout);
        VelboSecDeformRC deformator(s.model.get());
        const VelboNode2D g = s.model->sectionCalcSolidBarycenter();
        VelboDomainEvaluator evaluator(*s.model,
                                       {deformator.maxTopTrac(), deformator.maxTopComp(), deformator.maxBotTrac(),
                                        deformator.maxCompUniform()},
                                       *deformator.clsLaw(), g);
        evaluator.readGeometry(*s.model);
        VelboSectionForces turned;
        VelboDomainEvaluator::Workspace workspace(evaluator, turned);
        VelboBarForces forces(evaluator.barLaw(), static_cast<std::size_t>(evaluator.circles()));
        const double tolerance = 1e-12 * s.barArea * 450.0 / 1.15;
        for (const double angle : {0.0, 37.5, 90.0, 200.0, 292.5}) {
            SCOPED_TRACE(angle);
            const VelboStrainPath path = evaluator.turnTo(angle, workspace);
            forces.set(path, workspace.bars(), evaluator.momentX(), evaluator.momentY(), workspace.cosine(),
                       workspace.sine());
            for (int k = 0; k <= 30; ++k) {
                const double w = 0.1 * k;
                const VelboStrainPath::PlaneRate rate = path.planeRate(VelboStrainPath::STAGE_REBAR_PIVOT, 0.0);
                VelboDirectionCurve::PilotForces pilot{};
                ASSERT_TRUE(evaluator.pilot(path, ratioAt(path, w), &rate, 1, workspace, pilot));
                double out[3];
                forces.forcesAt(w, out);
                EXPECT_NEAR(out[0], pilot.total[0] - pilot.concrete[0], tolerance) << w;
                // Levers of at most the widest section's width.
                EXPECT_NEAR(out[1], pilot.total[1] - pilot.concrete[1], tolerance * 3000.0) << w;
                EXPECT_NEAR(out[2], pilot.total[2] - pilot.concrete[2], tolerance * 3000.0) << w;
            }
        }
    }
}

// turns() gives the places where a bar's strain reaches a limit of its law
// strictly inside a stage: each of them, on the limit, and no other; within
// the room turnRoom gives. Sorted, they are the crossings found by halving.
TEST(VelboBarForces, TurnsAreWhereABarReachesALimitOfItsLaw)
{
    for (const Law& law : laws()) {
        const std::vector<double> limits = law.law->getInternalLimits();
        for (const Direction& d : directions(67, 60)) {
            SCOPED_TRACE(law.name + ", " + d.name);
            VelboBarForces forces(*law.law, d.bars.size());
            forces.set(d.path, d.bars, d.momentX, d.momentY, d.cosine, d.sine);
            std::vector<double> turns = turnsOf(forces);
            EXPECT_LE(turns.size(), forces.turnRoom(d.bars.size()));
            for (const double w : turns) {
                EXPECT_GT(w, 0.0);
                EXPECT_LT(w, VelboStrainPath::kStages);
                EXPECT_NE(w, std::floor(w)) << "on the end of a stage";
                // Some bar is on a limit there.
                const double ratio = ratioAt(d.path, w);
                double nearest = HUGE_VAL;
                for (const Bar& bar : d.bars)
                    for (const double limit : limits)
                        nearest = std::min(nearest, std::fabs(strainAt(d.path, ratio, bar.y) - limit));
                EXPECT_LE(nearest, 1e-14) << "no bar on a limit at " << w;
            }
            std::sort(turns.begin(), turns.end());
            const std::vector<double> expected = crossings(d, limits);
            ASSERT_EQ(turns.size(), expected.size());
            for (std::size_t k = 0; k < turns.size(); ++k) EXPECT_NEAR(turns[k], expected[k], 1e-9) << k;
        }
    }
}

// Appended: what a vector holds already stays; each call gives the turns
// of the direction last set.
TEST(VelboBarForces, TurnsAreAppendedForTheDirectionSet)
{
    const Law& law = laws()[0];
    const std::vector<Direction> drawn = directions(71, 2);
    VelboBarForces forces(*law.law, 16);
    forces.set(drawn[0].path, drawn[0].bars, 0.0, 0.0, 1.0, 0.0);
    const std::vector<double> first = turnsOf(forces);
    forces.set(drawn[1].path, drawn[1].bars, 0.0, 0.0, 1.0, 0.0);
    const std::vector<double> second = turnsOf(forces);
    std::vector<double> both = {-1.0};
    forces.turns(both);
    EXPECT_EQ(both.size(), second.size() + 1);
    EXPECT_EQ(both.front(), -1.0);
    EXPECT_NE(first, second);
}

// A law with a piece that is not constant, linear or quadratic in the
// strain cannot be read: its bars give no forces and no turns.
TEST(VelboBarForces, ALawItCannotReadGivesNothing)
{
    class CubicLaw : public VelboCostitutiveLaw {
    public:
        CubicLaw()
        {
            m_cubic.setCoeff({1e9, 0.0, 2e5, 0.0});
            m_flat.setC(0.0);
            addFunc(&m_flat);
            addFunc(&m_cubic);
            setInternalLimits({-0.001});
        }
        int lawType() const override { return LT_BILINEAR; }
        std::string lawDescr() const override { return "cubic"; }
        double maxTractionDef() const override { return 0.01; }
        double maxCompressionDef() const override { return -0.01; }
        double maxCompUniformDef() const override { return -0.002; }

    private:
        FuncConst m_flat;
        FuncPoly m_cubic;
    };
    const CubicLaw cubic;
    const Direction d = directions(73, 1).front();
    VelboBarForces forces(cubic, d.bars.size());
    EXPECT_FALSE(forces.readable());
    forces.set(d.path, d.bars, d.momentX, d.momentY, d.cosine, d.sine);
    for (const double w : {0.0, 0.5, 1.5, 2.5, 3.0}) {
        double out[3] = {1.0, 1.0, 1.0};
        forces.forcesAt(w, out);
        EXPECT_EQ(out[0], 0.0);
        EXPECT_EQ(out[1], 0.0);
        EXPECT_EQ(out[2], 0.0);
    }
    EXPECT_TRUE(turnsOf(forces).empty());
}
