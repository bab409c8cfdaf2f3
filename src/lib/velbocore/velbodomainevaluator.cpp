#include "velbocore/velbodomainevaluator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <typeinfo>
#include <stdexcept>
#include <unordered_map>
#include <utility>

#include "coreobj/func1.h"
#include "coreobj/funcconst.h"
#include "coreobj/funclinear.h"
#include "velbocore/velbobilinear.h"
#include "velbocore/velbocircle.h"
#include "velbocore/velbocostitutivelaw.h"
#include "velbocore/velbosectionforces.h"
#include "velbocore/velbosectionmodel.h"
#include "velbocore/velbotriangle.h"
#include "velbocore/velbotriangleintegral.h"

VelboDomainEvaluator::VelboDomainEvaluator(const VelboSectionModel& model, const VelboStrainPath::Limits& limits,
                                           const VelboCostitutiveLaw& sliceLaw, const VelboNode2D& momentPoint)
    : m_limits(limits),
      m_momentX(momentPoint.xn()),
      m_momentY(momentPoint.yn()),
      m_sound(false),
      m_smallCoordinates(false)
{
    m_sound = m_readSection(model, sliceLaw);
}

bool VelboDomainEvaluator::m_readSection(const VelboSectionModel& model, const VelboCostitutiveLaw& sliceLaw)
{
    // The nodes the model turns: each once.
    std::unordered_map<const VelboNode2D*, int> listed;
    for (const VelboNode2D* node : model.sectionNodes()) {
        if (!node || !listed.emplace(node, 0).second) {
            return false;
        }
    }

    std::unordered_map<const VelboNode2D*, int> index;
    const auto nodeIndex = [&](const VelboNode2D* node) {
        const auto found = index.emplace(node, static_cast<int>(m_nodes.size()));
        if (found.second) {
            m_nodes.push_back(node);
            m_nodeTurns.push_back(listed.count(node) ? 1 : 0);
        }
        return found.first->second;
    };

    // The solid elements are the triangles, the others the circles; each is
    // listed once (one listed twice would get two meshes), and the model's
    // lists of solid and point elements hold the same ones.
    int solid = 0;
    int point = 0;
    std::unordered_map<const VelboSectionElement*, int> seen;
    for (const VelboSectionElement* element : model.sectionElements()) {
        const VelboCostitutiveLaw* law = element ? element->getCostitutiveLaw() : nullptr;
        if (!law || !seen.emplace(element, 0).second) {
            return false;
        }
        if (element->elementIsSolid()) {
            const VelboTriangle* t = dynamic_cast<const VelboTriangle*>(element);
            if (!t || !t->P1() || !t->P2() || !t->P3()) {
                return false;
            }
            const int table = m_lawTable(law);
            if (table < 0) {
                return false;
            }
            m_elements.push_back({true, static_cast<int>(m_triangles.size())});
            m_triangles.push_back({{nodeIndex(t->P1()), nodeIndex(t->P2()), nodeIndex(t->P3())}, table});
            ++solid;
        } else {
            const VelboCircle* c = dynamic_cast<const VelboCircle*>(element);
            if (!c || !c->center()) {
                return false;
            }
            m_elements.push_back({false, static_cast<int>(m_circles.size())});
            m_circles.push_back({nodeIndex(c->center()), c->elementCalcArea(), m_barLaw(law)});
            ++point;
        }
    }
    if (solid == 0 || point == 0 || solid != model.sectionSolidElementsSize()
        || point != model.sectionPointElementsSize()) {
        return false;
    }
    m_sliceStrains = sliceLaw.lawLimits();
    m_barLimits = m_barLaws[static_cast<std::size_t>(m_circles.back().law)].law->getInternalLimits();
    return true;
}

void VelboDomainEvaluator::readGeometry(VelboSectionModel& model)
{
    // Every turn starts from the saved geometry, about its concrete barycentre.
    model.sectionRestoreGeometry();
    m_turnBase = model.sectionCalcSolidBarycenter();
    // Turned about the base, a node stays as far from it.
    const double baseSize = std::hypot(m_turnBase.xn(), m_turnBase.yn());
    double reach = 0.0;
    m_nodeX.clear();
    m_nodeY.clear();
    for (const VelboNode2D* node : m_nodes) {
        m_nodeX.push_back(node->xn());
        m_nodeY.push_back(node->yn());
        reach = std::max(reach, baseSize + 2.0 * std::hypot(node->xn() - m_turnBase.xn(), node->yn() - m_turnBase.yn()));
    }
    // Moments of area hold up to the fifth power of a coordinate: far below
    // the largest double.
    constexpr double kSmallCoordinate = 1e50;
    m_smallCoordinates = std::isfinite(baseSize) && reach < kSmallCoordinate;
}

int VelboDomainEvaluator::m_lawTable(const VelboCostitutiveLaw* law)
{
    for (std::size_t i = 0; i < m_laws.size(); ++i) {
        if (m_laws[i].law == law) {
            return static_cast<int>(i);
        }
    }
    LawTable table{law, law->getInternalLimits(), {}, 0};
    // The pieces as VelboTriangle reads them; a missing piece or one it cannot
    // read is left to the model path.
    try {
        for (std::size_t i = 0; i <= table.limits.size(); ++i) {
            const Func1* piece = law->getFuncAt(static_cast<int>(i));
            double a = 0.0;
            double b = 0.0;
            double c = 0.0;
            if (!piece || VelboTriangle::pieceCoefficients(piece, &a, &b, &c) != Func1::FUNC1_ERR_OK) {
                return -1;
            }
            table.pieces.insert(table.pieces.end(), {a, b, c});
        }
    } catch (const std::out_of_range&) {
        return -1;
    }
    if (!m_laws.empty()) {
        table.offset = m_laws.back().offset + m_laws.back().pieces.size();
    }
    m_laws.push_back(std::move(table));
    return static_cast<int>(m_laws.size()) - 1;
}

int VelboDomainEvaluator::m_barLaw(const VelboCostitutiveLaw* law)
{
    for (std::size_t i = 0; i < m_barLaws.size(); ++i) {
        if (m_barLaws[i].law == law) {
            return static_cast<int>(i);
        }
    }
    BarLaw bar{law, false, law->getInternalLimits(), {}, {}};
    // FuncVector::valueFx picks the piece as stress() does and asks it for
    // b * x + c, or c; a law of another class may answer otherwise.
    bar.read = typeid(*law) == typeid(VelboBilinear);
    try {
        for (std::size_t i = 0; bar.read && i <= bar.limits.size(); ++i) {
            const Func1* piece = law->getFuncAt(static_cast<int>(i));
            if (const FuncLinear* linear = dynamic_cast<const FuncLinear*>(piece)) {
                bar.slopes.push_back(linear->b());
                bar.offsets.push_back(linear->c());
            } else if (const FuncConst* constant = dynamic_cast<const FuncConst*>(piece)) {
                bar.slopes.push_back(std::numeric_limits<double>::quiet_NaN());
                bar.offsets.push_back(constant->c());
            } else {
                bar.read = false;
            }
        }
    } catch (const std::out_of_range&) {
        bar.read = false;
    }
    m_barLaws.push_back(std::move(bar));
    return static_cast<int>(m_barLaws.size()) - 1;
}

double VelboDomainEvaluator::BarLaw::asked(double strain) const
{
    return law->valueFx(strain, nullptr);
}

VelboDomainEvaluator::Workspace::Workspace(const VelboDomainEvaluator& evaluator, VelboSectionForces& forces)
    : m_x(evaluator.m_nodes.size()),
      m_y(evaluator.m_nodes.size()),
      m_triangles(evaluator.m_triangles.size()),
      m_bars(evaluator.m_circles.size()),
      m_forces(forces)
{
    m_rays.reserve(evaluator.m_sliceStrains.size());
    std::size_t pieces = 0;
    for (const LawTable& law : evaluator.m_laws) {
        pieces += law.pieces.size();
    }
    m_stress.resize(pieces);
    m_stressRates.resize(kPilotRates * pieces);
}

VelboStrainPath VelboDomainEvaluator::turnTo(double angle, Workspace& ws) const
{
    // One cosine and sine for the nodes and for every point turned back.
    VelboNode2D::turnOf(angle, &ws.m_cosine, &ws.m_sine);
    m_turnNodes(ws);
    m_turnTriangles(ws);
    for (std::size_t c = 0; c < m_circles.size(); ++c) {
        const std::size_t node = static_cast<std::size_t>(m_circles[c].node);
        ws.m_bars[c] = VelboBarForces::Bar{ws.m_x[node], ws.m_y[node], m_circles[c].area};
    }
    return VelboStrainPath(m_limits, m_ranges(ws));
}

void VelboDomainEvaluator::m_turnNodes(Workspace& ws) const
{
    // setAngle: saved coordinates, turned about the saved barycentre.
    for (std::size_t k = 0; k < m_nodeX.size(); ++k) {
        if (m_nodeTurns[k]) {
            VelboNode2D node(m_nodeX[k], m_nodeY[k]);
            node.nodeRotate(ws.m_cosine, ws.m_sine, m_turnBase);
            ws.m_x[k] = node.xn();
            ws.m_y[k] = node.yn();
        } else {
            ws.m_x[k] = m_nodeX[k];
            ws.m_y[k] = m_nodeY[k];
        }
    }
}

void VelboDomainEvaluator::m_turnTriangles(Workspace& ws) const
{
    // The mesh of every triangle starts as a copy of it: its moments in this
    // direction serve every point that does not cut it, its extents and
    // barycentre the ranges.
    for (std::size_t t = 0; t < m_triangles.size(); ++t) {
        const int* n = m_triangles[t].node;
        const double x1 = ws.m_x[n[0]], y1 = ws.m_y[n[0]];
        const double x2 = ws.m_x[n[1]], y2 = ws.m_y[n[1]];
        const double x3 = ws.m_x[n[2]], y3 = ws.m_y[n[2]];
        Workspace::TurnedTriangle& turned = ws.m_triangles[t];
        turned.yTop = std::min({y1, y2, y3});
        turned.yBot = std::max({y1, y2, y3});
        turned.yG = (y1 + y2 + y3) / 3;
        turned.moments = VelboTriangleIntegral::areaProperties(x1, y1, x2, y2, x3, y3);
    }
}

VelboStrainPath::Ranges VelboDomainEvaluator::m_ranges(const Workspace& ws) const
{
    // As sectionCalcSolidYRange and sectionCalcPointYRange take them: from
    // the barycentre, widened by every element of the kind in list order.
    double solidY = 0.0;
    double solidWeight = 0.0;
    double pointY = 0.0;
    double pointWeight = 0.0;
    for (const Element& e : m_elements) {
        if (e.triangle) {
            const Workspace::TurnedTriangle& turned = ws.m_triangles[static_cast<std::size_t>(e.index)];
            // The area elementCalcArea gives: the same cross product, halved.
            const double weight = turned.moments.area();
            solidY += turned.yG * weight;
            solidWeight += weight;
        } else {
            pointY += ws.m_y[m_circles[static_cast<std::size_t>(e.index)].node] * 1.0;
            pointWeight += 1.0;
        }
    }
    VelboStrainPath::Ranges r{};
    r.clsTop = r.clsBottom = solidY / solidWeight;
    r.barTop = r.barBottom = pointY / pointWeight;
    for (const Element& e : m_elements) {
        if (e.triangle) {
            const Workspace::TurnedTriangle& turned = ws.m_triangles[static_cast<std::size_t>(e.index)];
            if (r.clsTop > turned.yTop) r.clsTop = turned.yTop;
            if (r.clsBottom < turned.yBot) r.clsBottom = turned.yBot;
        } else {
            const double yc = ws.m_y[m_circles[static_cast<std::size_t>(e.index)].node];
            if (r.barTop > yc) r.barTop = yc;
            if (r.barBottom < yc) r.barBottom = yc;
        }
    }
    return r;
}

void VelboDomainEvaluator::m_moveAndTurn(const Sum& sum, Workspace& ws, double* out) const
{
    VelboSectionForces& forces = ws.m_forces;
    forces.setFz(sum.fz);
    forces.setMx(sum.mx);
    forces.setMy(sum.my);
    forces.translate(m_momentX, m_momentY);
    forces.rotate(ws.m_cosine, ws.m_sine);
    out[0] = forces.fz();
    out[1] = forces.mx();
    out[2] = forces.my();
}

template <bool kPilot>
[[gnu::always_inline]] inline bool VelboDomainEvaluator::m_point(const VelboStrainPath& path, double ratio,
                                                                 const VelboStrainPath::PlaneRate* rates,
                                                                 Workspace& ws, double* total, PilotSum* pilot) const
{
    const double yTop = path.ranges().clsTop;
    const double yBot = path.ranges().barBottom;
    double xTop = 0.0;
    double xBot = 0.0;
    path.plane(ratio, &xTop, &xBot);

    // deformationLaw: eps(y) = g*y + e0.
    const double g = (xBot - xTop) / (yBot - yTop);
    const double e0 = xTop - yTop * g;

    // ordinateFrom of each limit of the concrete law; a uniform strain
    // slices nothing.
    ws.m_rays.clear();
    if (xTop != xBot) {
        if (m_sliceStrains.empty()) {
            // The meshes refuse a slicing without rays.
            return false;
        }
        const double slope = (yTop - yBot) / (xTop - xBot);
        for (const double strain : m_sliceStrains) {
            ws.m_rays.push_back(yTop + (strain - xTop) * slope);
        }
    }
    ws.m_rayLow = ws.m_rays.empty() ? 0.0 : *std::min_element(ws.m_rays.begin(), ws.m_rays.end());
    ws.m_rayHigh = ws.m_rays.empty() ? 0.0 : *std::max_element(ws.m_rays.begin(), ws.m_rays.end());

    // sigma(y) of every law piece under this plane.
    for (const LawTable& law : m_laws) {
        double* k = &ws.m_stress[law.offset];
        for (std::size_t p = 0; p < law.pieces.size(); p += 3) {
            VelboTriangleIntegral::stressInY(law.pieces[p], law.pieces[p + 1], law.pieces[p + 2], g, e0, &k[p],
                                             &k[p + 1], &k[p + 2]);
        }
    }
    if constexpr (kPilot) {
        // The rate of sigma(y) of every law piece under each plane rate,
        // whose strain rate is made as the plane's strain is.
        const std::size_t table = ws.m_stress.size();
        for (int r = 0; r < pilot->rates; ++r) {
            const double gdot = (rates[r].xBot - rates[r].xTop) / (yBot - yTop);
            const double e0dot = rates[r].xTop - yTop * gdot;
            for (const LawTable& law : m_laws) {
                double* k = &ws.m_stressRates[static_cast<std::size_t>(r) * table + law.offset];
                for (std::size_t p = 0; p < law.pieces.size(); p += 3) {
                    VelboTriangleIntegral::rateInY(law.pieces[p], law.pieces[p + 1], g, e0, gdot, e0dot, &k[p],
                                                   &k[p + 1], &k[p + 2]);
                }
            }
        }
    }

    Sum sum;
    if (!m_forces<kPilot>(g, e0, ws, sum, pilot)) {
        return false;
    }

    m_moveAndTurn(sum, ws, total);
    return std::isfinite(total[0]) && std::isfinite(total[1]) && std::isfinite(total[2]);
}

bool VelboDomainEvaluator::point(const VelboStrainPath& path, double ratio, Workspace& ws, double* out) const
{
    return m_point<false>(path, ratio, nullptr, ws, out, nullptr);
}

bool VelboDomainEvaluator::pilot(const VelboStrainPath& path, double ratio, const VelboStrainPath::PlaneRate* rates,
                                 int rateCount, Workspace& ws, PilotForces& out) const
{
    if (rateCount < 1 || rateCount > kPilotRates) {
        return false;
    }
    PilotSum sums;
    sums.rates = rateCount;
    if (!m_point<true>(path, ratio, rates, ws, out.total, &sums)) {
        return false;
    }
    m_moveAndTurn(sums.concrete, ws, out.concrete);
    for (int r = 0; r < kPilotRates; ++r) {
        if (r < rateCount) {
            m_moveAndTurn(sums.rate[r], ws, out.rate[r]);
        } else {
            out.rate[r][0] = out.rate[r][1] = out.rate[r][2] = 0.0;
        }
    }
    return true;
}

template <typename Moments>
[[gnu::always_inline]] inline void VelboDomainEvaluator::m_addRates(const Workspace& ws, std::size_t offset, int piece,
                                                                    const Moments& moments, Sum* rates,
                                                                    int rateCount) const
{
    const std::size_t table = ws.m_stress.size();
    const std::size_t at = offset + 3 * static_cast<std::size_t>(piece);
    for (int r = 0; r < rateCount; ++r) {
        const double* q = &ws.m_stressRates[static_cast<std::size_t>(r) * table + at];
        // A rate that is zero throughout adds nothing (see m_forces).
        if (m_smallCoordinates && q[0] == 0.0 && q[1] == 0.0 && q[2] == 0.0) {
            continue;
        }
        double fz = 0.0;
        double mx = 0.0;
        double my = 0.0;
        VelboTriangleIntegral::forces(q[0], q[1], q[2], moments(), &fz, &mx, &my);
        rates[r].fz += fz;
        rates[r].mx += mx;
        rates[r].my += my;
    }
}

template <bool kPilot>
bool VelboDomainEvaluator::m_forces(double g, double e0, Workspace& ws, Sum& sum, PilotSum* pilot) const
{
    // With moments that cannot overflow, a zero coefficient only adds
    // zeros, which leave a sum as it is (a sum of forces from zero is never
    // -0): so a stress that does not change with y needs the area and first
    // moments alone, and a rate that is zero throughout adds nothing.
    const bool zerosAddNothing = m_smallCoordinates;

    // The elements in list order.
    double fz = 0.0;
    double mx = 0.0;
    double my = 0.0;
    for (const Element& e : m_elements) {
        if (!e.triangle) {
            const Circle& c = m_circles[static_cast<std::size_t>(e.index)];
            const double xc = ws.m_x[c.node];
            const double yc = ws.m_y[c.node];
            const double stress = m_barLaws[static_cast<std::size_t>(c.law)].stress((g * yc) + e0);
            fz += stress * c.area;
            mx += stress * c.area * yc;
            my += stress * c.area * xc;
            continue;
        }
        const Triangle& t = m_triangles[static_cast<std::size_t>(e.index)];
        const Workspace::TurnedTriangle& turned = ws.m_triangles[static_cast<std::size_t>(e.index)];
        const LawTable& law = m_laws[static_cast<std::size_t>(t.law)];
        const double* stress = &ws.m_stress[law.offset];
        // The element's forces: the sum of its mesh triangles from zero; so
        // are its rates.
        double meshFz = 0.0;
        double meshMx = 0.0;
        double meshMy = 0.0;
        Sum meshRate[kPilotRates];
        // A mesh triangle on the law piece: firstMoments(&area, &sx, &sy)
        // and moments() give its moments, each asked only when needed.
        // Inline where it is called: the sums stay in registers.
        const auto addMeshTriangle = [&](int piece, const auto& firstMoments,
                                         const auto& moments) __attribute__((always_inline)) {
            const double* k = stress + 3 * piece;
            if (zerosAddNothing && k[0] == 0.0 && k[1] == 0.0) {
                // A stress that does not change with y: none adds nothing,
                // a constant one needs the area and first moments alone.
                if (k[2] != 0.0) {
                    double area = 0.0;
                    double sx = 0.0;
                    double sy = 0.0;
                    firstMoments(&area, &sx, &sy);
                    meshFz += k[2] * area;
                    meshMx += k[2] * sx;
                    meshMy += k[2] * sy;
                }
                if constexpr (kPilot) {
                    // A constant piece has no rate; under a uniform plane,
                    // where every stress is constant, the others have.
                    m_addRates(ws, law.offset, piece, moments, meshRate, pilot->rates);
                }
                return;
            }
            decltype(auto) p = moments();
            double tfz = 0.0;
            double tmx = 0.0;
            double tmy = 0.0;
            VelboTriangleIntegral::forces(k[0], k[1], k[2], p, &tfz, &tmx, &tmy);
            meshFz += tfz;
            meshMx += tmx;
            meshMy += tmy;
            if constexpr (kPilot) {
                const auto computed = [&]() __attribute__((always_inline)) -> const VelboAreaProperties& {
                    return p;
                };
                m_addRates(ws, law.offset, piece, computed, meshRate, pilot->rates);
            }
        };
        const auto addSubTriangle = [&](double x1, double y1, double x2, double y2, double x3,
                                        double y3) __attribute__((always_inline)) {
            addMeshTriangle(
                law.pieceOf((g * ((y1 + y2 + y3) / 3)) + e0),
                [&](double* area, double* sx, double* sy) __attribute__((always_inline)) {
                    const double j = VelboTriangleIntegral::jacobian(x1, y1, x2, y2, x3, y3);
                    *area = j / 2;
                    *sx = VelboTriangleIntegral::firstMoment(j, y1, y2, y3);
                    *sy = VelboTriangleIntegral::firstMoment(j, x1, x2, x3);
                },
                [&]() __attribute__((always_inline)) {
                    return VelboTriangleIntegral::areaProperties(x1, y1, x2, y2, x3, y3);
                });
        };

        // The rays that cross the triangle; the others cut none of its
        // sub-triangles either.
        int crossing = 0;
        double firstRay = 0.0;
        double secondRay = 0.0;
        // Most triangles lie wholly on one side of every ray.
        const bool apart = ws.m_rays.empty() || turned.yBot <= ws.m_rayLow || turned.yTop >= ws.m_rayHigh;
        for (std::size_t r = 0; !apart && r < ws.m_rays.size(); ++r) {
            const double ray = ws.m_rays[r];
            if (turned.yTop < ray && ray < turned.yBot) {
                if (crossing == 0) {
                    firstRay = ray;
                } else if (crossing == 1) {
                    secondRay = ray;
                }
                ++crossing;
            }
        }
        if (crossing == 0) {
            // Its mesh is its copy, whose moments are made once a direction.
            const VelboAreaProperties& moments = turned.moments;
            addMeshTriangle(
                law.pieceOf((g * turned.yG) + e0),
                [&](double* area, double* sx, double* sy) __attribute__((always_inline)) {
                    *area = moments.area();
                    *sx = moments.sx();
                    *sy = moments.sy();
                },
                [&]() __attribute__((always_inline)) -> const VelboAreaProperties& { return moments; });
        } else {
            const int* n = t.node;
            const double vertices[6] = {ws.m_x[n[0]], ws.m_y[n[0]], ws.m_x[n[1]], ws.m_y[n[1]], ws.m_x[n[2]], ws.m_y[n[2]]};
            double cut[9][6];
            int made = 0;
            if (crossing == 1) {
                made = VelboTriangleClip::cutOnce(vertices, firstRay, cut);
            } else if (crossing == 2) {
                made = VelboTriangleClip::cutTwice(vertices, firstRay, secondRay, cut);
            }
            if (made > 0) {
                for (int sub = 0; sub < made; ++sub) {
                    addSubTriangle(cut[sub][0], cut[sub][1], cut[sub][2], cut[sub][3], cut[sub][4], cut[sub][5]);
                }
            } else {
                ws.m_clip.reset(vertices[0], vertices[1], vertices[2], vertices[3], vertices[4], vertices[5]);
                for (const double ray : ws.m_rays) {
                    if (turned.yTop < ray && ray < turned.yBot && !ws.m_clip.slice(ray)) {
                        return false;
                    }
                }
                for (int sub = ws.m_clip.first(); sub >= 0; sub = ws.m_clip.next(sub)) {
                    addSubTriangle(ws.m_clip.x(sub, 0), ws.m_clip.y(sub, 0), ws.m_clip.x(sub, 1), ws.m_clip.y(sub, 1),
                                   ws.m_clip.x(sub, 2), ws.m_clip.y(sub, 2));
                }
            }
        }
        fz += meshFz;
        mx += meshMx;
        my += meshMy;
        if constexpr (kPilot) {
            pilot->concrete.fz += meshFz;
            pilot->concrete.mx += meshMx;
            pilot->concrete.my += meshMy;
            for (int r = 0; r < pilot->rates; ++r) {
                pilot->rate[r].fz += meshRate[r].fz;
                pilot->rate[r].mx += meshRate[r].mx;
                pilot->rate[r].my += meshRate[r].my;
            }
        }
    }
    sum = Sum{fz, mx, my};
    return true;
}
