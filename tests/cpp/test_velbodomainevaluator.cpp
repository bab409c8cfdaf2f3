// The evaluator's pilot planes: the point, the concrete's share and its
// rates bit for bit what the model gives, and the rates the derivative of
// the concrete's forces along the strain path.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "coreobj/funcconst.h"
#include "coreobj/funclinear.h"
#include "coreobj/funcparabola.h"
#include "direction_domain.h"
#include "direction_sections.h"
#include "double_bits.h"
#include "grid_cells.h"
#include "section_fixture.h"
#include "stream_capture.h"
#include "velbocore/velbobilinear.h"
#include "velbocore/velbodomainevaluator.h"
#include "velbocore/velbontc2008lb.h"
#include "velbocore/velboparabola.h"
#include "velbocore/velbosecdeformrc.h"
#include "velbocore/velbosectionforces.h"
#include "velbocore/velbostrainpath.h"
#include "velbocore/velbotriangle.h"

namespace {

using Stage = VelboStrainPath::Stage;
using PlaneRate = VelboStrainPath::PlaneRate;
using PilotForces = VelboDomainEvaluator::PilotForces;

constexpr Stage kStages[] = {VelboStrainPath::STAGE_REBAR_PIVOT, VelboStrainPath::STAGE_TOP_PIVOT,
                             VelboStrainPath::STAGE_INTERIOR_PIVOT};

// What the model gives at a plane of the direction the deformator is turned
// to (its meshes made): the point, and the sums of the solid elements'
// forces and force rates in list order, moved and turned as a point is.
struct ModelPlane {
    double total[3];
    double concrete[3];
    double rate[VelboDomainEvaluator::kPilotRates][3];
};

void moveAndTurn(VelboSectionForces f, const VelboSecDeformRC& d, const VelboNode2D& g, double* out)
{
    f.translate(g.xn(), g.yn());
    f.rotate(d.angle());
    out[0] = f.fz();
    out[1] = f.mx();
    out[2] = f.my();
}

ModelPlane onModel(VelboSecDeformRC& d, const VelboNode2D& g, double ratio, const PlaneRate* rates, int rateCount)
{
    VelboSectionModel& model = *d.sectionModel();
    d.setDefRatio(ratio);
    model.meshesReset();
    EXPECT_TRUE(d.deformatorSliceFromLaw(d.clsLaw()));
    ModelPlane plane{};
    const std::unique_ptr<VelboSectionForces> total(d.deformatorForces(g.xn(), g.yn(), nullptr));
    plane.total[0] = total->fz();
    plane.total[1] = total->mx();
    plane.total[2] = total->my();

    // The strain rate from the plane rate as deformationLaw makes the strain.
    const FuncLinear strain = d.deformationLaw();
    double yTop = 0.0;
    double yBot = 0.0;
    d.yRange(&yTop, &yBot);
    std::vector<FuncLinear> strainRates(static_cast<std::size_t>(rateCount));
    for (int r = 0; r < rateCount; ++r) {
        const double gdot = (rates[r].xBot - rates[r].xTop) / (yBot - yTop);
        strainRates[static_cast<std::size_t>(r)].setB(gdot);
        strainRates[static_cast<std::size_t>(r)].setC(rates[r].xTop - yTop * gdot);
    }
    VelboSectionForces concrete;
    VelboSectionForces rate[VelboDomainEvaluator::kPilotRates];
    for (const VelboSectionElement* element : model.sectionElements()) {
        if (!element->elementIsSolid()) continue;
        concrete += element->elementForcesByLaw(strain);
        const VelboTriangle& t = dynamic_cast<const VelboTriangle&>(*element);
        for (int r = 0; r < rateCount; ++r) {
            rate[r] += t.elementForceRatesByLaw(strain, strainRates[static_cast<std::size_t>(r)]);
        }
    }
    moveAndTurn(concrete, d, g, plane.concrete);
    for (int r = 0; r < rateCount; ++r) moveAndTurn(rate[r], d, g, plane.rate[r]);
    return plane;
}

void expectSameBits(const double* actual, const double* expected, const std::string& what)
{
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(bits(actual[k]), bits(expected[k]))
            << what << " [" << k << "]: " << hex(actual[k]) << " against " << hex(expected[k]);
    }
}

// The parabola-rectangle law with the parabola split into three pieces at
// 0.6 and 0.3 of ec2: the same stress, continuous, and five strains at which
// the concrete is sliced, so that a plane cuts a triangle three or four
// times.
class SteppedParabola : public VelboCostitutiveLaw {
public:
    SteppedParabola(double fcd, double ec2, double ecu) : m_ec2(ec2), m_ecu(ecu)
    {
        m_rectangle.setC(fcd);
        m_parabola.setA(-(fcd / (ec2 * ec2)));
        m_parabola.setB((fcd + fcd) / ec2);
        m_parabola.setC(0.0);
        m_none.setC(0.0);
        addFunc(&m_rectangle);
        for (int k = 0; k < 3; ++k) addFunc(&m_parabola);
        addFunc(&m_none);
        setLimits(FUNC1_LIMITED, FUNC1_NOTLIMITED, ecu, 0.0);
        setInternalLimits({ec2, 0.6 * ec2, 0.3 * ec2, 0.0});
    }
    int lawType() const override { return LT_STRESSBLOCK; }
    std::string lawDescr() const override { return "stepped parabola"; }
    double maxTractionDef() const override { return -1.0; }
    double maxCompressionDef() const override { return m_ecu; }
    double maxCompUniformDef() const override { return m_ec2; }

private:
    FuncConst m_rectangle;
    FuncParabola m_parabola;
    FuncConst m_none;
    double m_ec2;
    double m_ecu;
};

// Sections made from a seed: a fan of triangles about an inner node (some
// listed clockwise) or a turned grid of cells cut either way, with one or two
// parabola laws, a stepped parabola or a bilinear concrete law, and bars
// inside the concrete, so that every direction has a positive span.
enum class Shape { Fan, Grid };
enum class Concrete { Preset, Parabola, TwoParabolas, Bilinear, Stepped };

struct Generated : SectionFixture {
    Generated(unsigned seed, Shape shape, Concrete kind)
    {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        const auto pick = [&](double lo, double hi) { return lo + (hi - lo) * unit(rng); };

        std::vector<const VelboCostitutiveLaw*> concrete;
        switch (kind) {
        case Concrete::Preset:
            concrete.push_back(own(VelboNTC2008LB().buildLaw(VelboNTC2008LB::CONCRETE_C2530_PARABOLA)));
            break;
        case Concrete::Parabola:
            concrete.push_back(own(new VelboParabola(pick(-30, -8), pick(-0.0025, -0.0015), pick(-0.0045, -0.003))));
            break;
        case Concrete::TwoParabolas:
            concrete.push_back(own(new VelboParabola(pick(-30, -8), -0.002, -0.0035)));
            concrete.push_back(own(new VelboParabola(pick(-30, -8), pick(-0.0025, -0.0015), -0.0035)));
            break;
        case Concrete::Bilinear:
            concrete.push_back(own(new VelboBilinear(pick(10, 30), pick(20000, 40000), pick(0.003, 0.01))));
            break;
        case Concrete::Stepped:
            concrete.push_back(own(new SteppedParabola(pick(-30, -8), pick(-0.0025, -0.0015), -0.0035)));
            break;
        }
        const VelboCostitutiveLaw* steel = own(new VelboBilinear(pick(300, 450), 200000.0, pick(0.005, 0.01)));

        const double cx = pick(-200, 200);
        const double cy = pick(-200, 200);
        // Places inside the concrete for the bars.
        std::vector<std::array<double, 2>> inside;
        if (shape == Shape::Fan) {
            const int n = 4 + static_cast<int>(pick(0, 5));
            VelboNode2D* centre = node(cx, cy);
            std::vector<VelboNode2D*> corners;
            for (int k = 0; k < n; ++k) {
                // Corners in turn about the centre, less than a half turn apart.
                const double a = 2 * M_PI * (k + pick(0.1, 0.9)) / n;
                const double r = pick(120, 400);
                corners.push_back(node(cx + r * std::cos(a), cy + r * std::sin(a)));
            }
            for (int k = 0; k < n; ++k) {
                VelboNode2D* p[3] = {centre, corners[static_cast<std::size_t>(k)],
                                     corners[static_cast<std::size_t>((k + 1) % n)]};
                std::rotate(p, p + static_cast<int>(pick(0, 3)), p + 3);
                if (unit(rng) < 0.5) std::swap(p[1], p[2]);
                triangle(p[0], p[1], p[2], concrete[static_cast<std::size_t>(k) % concrete.size()]);
                const double u = pick(0.1, 0.7);
                const double v = pick(0.1, 0.9) * (1 - u);
                const VelboNode2D* a = corners[static_cast<std::size_t>(k)];
                const VelboNode2D* b = corners[static_cast<std::size_t>((k + 1) % n)];
                inside.push_back(
                    {cx + u * (a->xn() - cx) + v * (b->xn() - cx), cy + u * (a->yn() - cy) + v * (b->yn() - cy)});
            }
        } else {
            const int nx = 1 + static_cast<int>(pick(0, 4));
            const int ny = 1 + static_cast<int>(pick(0, 4));
            const double w = pick(150, 600);
            const double h = pick(150, 600);
            const double turn = pick(0, 2 * M_PI);
            const auto place = [&](double x, double y) {
                return std::array<double, 2>{cx + x * std::cos(turn) - y * std::sin(turn),
                                             cy + x * std::sin(turn) + y * std::cos(turn)};
            };
            std::vector<VelboNode2D*> grid;
            for (int j = 0; j <= ny; ++j)
                for (int i = 0; i <= nx; ++i) {
                    const std::array<double, 2> p = place(w * i / nx, h * j / ny);
                    grid.push_back(node(p[0], p[1]));
                }
            gridCells(*this, grid, nx, ny, concrete, [&] { return unit(rng) < 0.5; });
            for (int b = 0; b < 8; ++b) inside.push_back(place(pick(0.05, 0.95) * w, pick(0.05, 0.95) * h));
        }
        const int bars = 1 + static_cast<int>(pick(0, 7));
        for (int b = 0; b < bars; ++b) {
            const std::array<double, 2>& p = inside[static_cast<std::size_t>(b) % inside.size()];
            bar(p[0], p[1], pick(4, 16), steel);
        }
    }
};

// A rectangle [0, width] x [0, height] of the preset concrete with a bar of
// the preset steel.
struct RectangleWithBar : SectionFixture {
    RectangleWithBar(double width, double height, double barX, double barY, double radius)
    {
        const VelboCostitutiveLaw* concrete = own(VelboNTC2008LB().buildLaw(VelboNTC2008LB::CONCRETE_C2025_PARABOLA));
        const VelboCostitutiveLaw* steel = own(VelboNTC2008LB().buildLaw(VelboNTC2008LB::STEEL_B450C_BILINEAR));
        rectangle(0, 0, width, height, concrete);
        bar(barX, barY, radius, steel);
    }
};

// A layout of direction_sections with the given laws.
struct Laid : SectionFixture {
    Laid(const direction_sections::Layout& layout, VelboCostitutiveLaw* concrete, VelboCostitutiveLaw* steel)
    {
        const VelboCostitutiveLaw* cls = own(concrete);
        const VelboCostitutiveLaw* bars = own(steel);
        std::vector<VelboNode2D*> made;
        for (const direction_sections::Point2& p : layout.nodes) made.push_back(node(p.x, p.y));
        for (const auto& t : layout.triangles) triangle(made[t[0] - 1], made[t[1] - 1], made[t[2] - 1], cls);
        for (const direction_sections::Bar& b : layout.bars) bar(b.x, b.y, b.radius, bars);
    }
};

// The ratio and the rate of the path's planes a pilot takes: the uniform
// ends and fractions of every stage, its ends included.
struct PathPlane {
    double ratio;
    PlaneRate rate;
};

std::vector<PathPlane> pathPlanes(const VelboStrainPath& path)
{
    std::vector<PathPlane> planes = {{0.0, path.planeRate(VelboStrainPath::STAGE_REBAR_PIVOT, 0.0)},
                                     {1.0, path.planeRate(VelboStrainPath::STAGE_INTERIOR_PIVOT, 1.0)}};
    for (const Stage stage : kStages) {
        for (const double f : {0.0, 0.11, 0.5, 0.93, 1.0}) {
            planes.push_back({path.ratioInStage(stage, f), path.planeRate(stage, f)});
        }
    }
    return planes;
}

}  // namespace

// On generated sections in several directions, at planes of every stage and
// at the uniform ends, the pilot gives the point bit for bit as point() and
// the model give it, and the concrete's share and its rates bit for bit as
// the model's solid elements sum them. One rate asked gives the same bits
// as the first of two, and a zero second.
TEST(VelboDomainEvaluator, PilotIsWhatTheModelGives)
{
    // The deformator says so where the concrete has two laws.
    StreamCapture capture;
    struct Case {
        unsigned seed;
        Shape shape;
        Concrete concrete;
    };
    const std::vector<Case> cases = {
        {11, Shape::Fan, Concrete::Preset},       {12, Shape::Grid, Concrete::Preset},
        {13, Shape::Fan, Concrete::Parabola},     {14, Shape::Grid, Concrete::Parabola},
        {15, Shape::Fan, Concrete::TwoParabolas}, {16, Shape::Grid, Concrete::TwoParabolas},
        {17, Shape::Fan, Concrete::Bilinear},     {18, Shape::Grid, Concrete::Bilinear},
        {19, Shape::Grid, Concrete::Preset},      {20, Shape::Fan, Concrete::Parabola},
        {21, Shape::Fan, Concrete::Stepped},      {22, Shape::Grid, Concrete::Stepped},
    };
    const double angles[] = {0.0, 37.5, 90.0, 143.0, 180.0, 251.25, 315.0};
    for (const Case& c : cases) {
        SCOPED_TRACE("seed " + std::to_string(c.seed));
        Generated section(c.seed, c.shape, c.concrete);
        Evaluated e(*section.model);
        ASSERT_TRUE(e.evaluator.sound());
        for (const double angle : angles) {
            SCOPED_TRACE("angle " + std::to_string(angle));
            const VelboStrainPath path = e.evaluator.turnTo(angle, e.workspace);
            ASSERT_GT(path.ranges().barBottom, path.ranges().clsTop);
            e.deformator.setAngle(angle);
            section.model->meshesMake();
            // A second rate for every plane: of another plane, or an even
            // move of the whole plane, whose rate is constant in y.
            const PlaneRate seconds[] = {path.planeRate(VelboStrainPath::STAGE_TOP_PIVOT, 0.37), {-1e-3, -1e-3}};
            for (const PathPlane& plane : pathPlanes(path)) {
                for (const PlaneRate& second : seconds) {
                    SCOPED_TRACE("ratio " + hex(plane.ratio) + ", second rate " + hex(second.xTop));
                    const PlaneRate rates[] = {plane.rate, second};
                    PilotForces pilot{};
                    ASSERT_TRUE(e.evaluator.pilot(path, plane.ratio, rates, 2, e.workspace, pilot));
                    double point[3];
                    ASSERT_TRUE(e.evaluator.point(path, plane.ratio, e.workspace, point));
                    expectSameBits(pilot.total, point, "point()");

                    const ModelPlane model = onModel(e.deformator, e.g, plane.ratio, rates, 2);
                    expectSameBits(pilot.total, model.total, "point");
                    expectSameBits(pilot.concrete, model.concrete, "concrete");
                    expectSameBits(pilot.rate[0], model.rate[0], "rate 0");
                    expectSameBits(pilot.rate[1], model.rate[1], "rate 1");

                    PilotForces one{};
                    ASSERT_TRUE(e.evaluator.pilot(path, plane.ratio, rates, 1, e.workspace, one));
                    expectSameBits(one.total, pilot.total, "point, one rate");
                    expectSameBits(one.concrete, pilot.concrete, "concrete, one rate");
                    expectSameBits(one.rate[0], pilot.rate[0], "rate 0, one rate");
                    const double zero[3] = {0.0, 0.0, 0.0};
                    expectSameBits(one.rate[1], zero, "rate not asked for");
                }
            }
        }
    }
}

// The concrete's rates are the derivative of its forces along the path:
// against central differences of the pilot's concrete forces at fractions
// of each stage away from its ends, on sections of several shapes and laws,
// in several directions.
TEST(VelboDomainEvaluator, RatesAreTheDerivativeAlongThePath)
{
    using direction_sections::Layout;
    struct Case {
        Layout layout;
        VelboCostitutiveLaw* (*concrete)();
        double fcd;  // the largest stress of the concrete
    };
    const auto preset = [] { return VelboNTC2008LB().buildLaw(VelboNTC2008LB::CONCRETE_C2025_PARABOLA); };
    const auto parabola = []() -> VelboCostitutiveLaw* { return new VelboParabola(-19.8, -0.0023, -0.0031); };
    const auto bilinear = []() -> VelboCostitutiveLaw* { return new VelboBilinear(17.0, 30000.0, 0.0035); };
    const auto stepped = []() -> VelboCostitutiveLaw* { return new SteppedParabola(-14.2, -0.002, -0.0035); };
    const std::vector<Case> cases = {
        {{"rectangle, bars on both faces", direction_sections::rectangle(300, 500), direction_sections::twoTriangles(),
          direction_sections::faceBars(true, true)},
         preset, 11.34},
        {direction_sections::teeWithBars("T", {{215, 560, 12}, {385, 560, 12}, {60, 40, 8}, {540, 40, 8}}), parabola,
         19.8},
        {{"fan",
          {{-1.7162, -15.749}, {303.7055, 84.3389}, {314.4661, 285.2971}, {167.7302, 472.296}, {-20.07, 477.8735},
           {-96.621, 302.8308}, {-124.5272, 116.2263}, {110.25, 205.5}},
          {{8, 1, 2}, {8, 3, 2}, {3, 4, 8}, {8, 4, 5}, {5, 8, 6}, {8, 6, 7}, {7, 1, 8}},
          {{29.3824, 63.1996, 9}, {257.4518, 140.5581, 9}, {178.497, 422.4555, 7}, {-43.1936, 380.5837, 11}}},
         preset, 11.34},
        {{"rectangle, bars on one face", direction_sections::rectangle(300, 500), direction_sections::twoTriangles(),
          direction_sections::faceBars(false, true)},
         bilinear, 17.0},
        {direction_sections::teeWithBars("T, stepped parabola", {{60, 40, 10}, {540, 40, 10}, {300, 560, 14}}), stepped,
         14.2},
    };
    const double angles[] = {0.0, 35.0, 90.0, 160.0, 270.0};
    const double fractions[] = {0.15, 0.4, 0.65, 0.9};
    const double h = 1e-5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout.name);
        Laid section(c.layout, c.concrete(), VelboNTC2008LB().buildLaw(VelboNTC2008LB::STEEL_B450C_BILINEAR));
        Evaluated e(*section.model);
        ASSERT_TRUE(e.evaluator.sound());
        // The largest force of the concrete, and that over the section's size.
        const double forceScale = c.fcd * section.model->sectionCalcSolidArea();
        const double momentScale = forceScale * std::sqrt(section.model->sectionCalcSolidArea());
        for (const double angle : angles) {
            const VelboStrainPath path = e.evaluator.turnTo(angle, e.workspace);
            for (const Stage stage : kStages) {
                for (const double f : fractions) {
                    SCOPED_TRACE("angle " + std::to_string(angle) + ", stage " + std::to_string(stage) +
                                 ", fraction " + std::to_string(f));
                    const PlaneRate rate = path.planeRate(stage, f);
                    PilotForces at{};
                    PilotForces ahead{};
                    PilotForces behind{};
                    ASSERT_TRUE(e.evaluator.pilot(path, path.ratioInStage(stage, f), &rate, 1, e.workspace, at));
                    ASSERT_TRUE(
                        e.evaluator.pilot(path, path.ratioInStage(stage, f + h), &rate, 1, e.workspace, ahead));
                    ASSERT_TRUE(
                        e.evaluator.pilot(path, path.ratioInStage(stage, f - h), &rate, 1, e.workspace, behind));
                    for (int k = 0; k < 3; ++k) {
                        const double scale = k == 0 ? forceScale : momentScale;
                        const double difference = (ahead.concrete[k] - behind.concrete[k]) / (2 * h);
                        EXPECT_NEAR(at.rate[0][k], difference, 1e-6 * scale) << "component " << k;
                    }
                }
            }
        }
    }
}

// A count of rates it has no room for is refused, as is a plane whose
// forces overflow where point() refuses it.
TEST(VelboDomainEvaluator, PilotRefusesWherePointDoes)
{
    RectangleWithBar section(300, 500, 150, 450, 10);
    Evaluated e(*section.model);
    const VelboStrainPath path = e.evaluator.turnTo(30.0, e.workspace);
    const PlaneRate rates[] = {path.planeRate(VelboStrainPath::STAGE_TOP_PIVOT, 0.5),
                               path.planeRate(VelboStrainPath::STAGE_TOP_PIVOT, 0.5)};
    const double ratio = path.ratioInStage(VelboStrainPath::STAGE_TOP_PIVOT, 0.5);
    PilotForces out{};
    EXPECT_TRUE(e.evaluator.pilot(path, ratio, rates, 2, e.workspace, out));
    EXPECT_FALSE(e.evaluator.pilot(path, ratio, rates, 0, e.workspace, out));
    EXPECT_FALSE(e.evaluator.pilot(path, ratio, rates, 3, e.workspace, out));

    // Moments of area of coordinates near 1e70 overflow.
    RectangleWithBar huge(3e70, 5e70, 1.5e70, 4.5e70, 1e69);
    Evaluated far(*huge.model);
    const VelboStrainPath farPath = far.evaluator.turnTo(30.0, far.workspace);
    const double farRatio = farPath.ratioInStage(VelboStrainPath::STAGE_TOP_PIVOT, 0.5);
    double point[3];
    EXPECT_FALSE(far.evaluator.point(farPath, farRatio, far.workspace, point));
    EXPECT_FALSE(far.evaluator.pilot(farPath, farRatio, rates, 1, far.workspace, out));
}
