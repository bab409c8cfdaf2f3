/*
 * Works out a section's bar forces along one direction's strain path directly from the pieces of
 * the bar law, and finds where a bar's strain crosses a limit of that law. The constructor reads
 * each piece once as three coefficients. set() then takes a direction's path, bars and moment
 * point, and caches the strains where each stage ends. forcesAt() and turns() read that cache and
 * the path; before set(), or when the law could not be read, they give zeros and no places.
 */
#include "velbocore/velbobarforces.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "coreobj/func1.h"
#include "velbocore/velbocostitutivelaw.h"
#include "velbocore/velbotriangle.h"

VelboBarForces::VelboBarForces(const VelboCostitutiveLaw& law, std::size_t bars)
    : m_limits(law.getInternalLimits())
    , m_pieces()
    , m_readable(true)
    , m_path()
    , m_bars()
    , m_stageTop()
    , m_stageBottom()
    , m_stageRatio()
    , m_momentX(0.0)
    , m_momentY(0.0)
    , m_cosine(1.0)
    , m_sine(0.0)
{
    m_bars.reserve(bars);
    try {
        // The law has one piece more than it has limits: piece i holds the strains below limit i,
        // and the last piece holds those from the last limit up. The loop stops at the first piece
        // that cannot be read, after storing zeros for it.
        for (std::size_t i = 0; m_readable && i <= m_limits.size(); ++i) {
            double a = 0.0;
            double b = 0.0;
            double c = 0.0;
            const Func1* piece = law.getFuncAt(static_cast<int>(i));
            m_readable = piece && VelboTriangle::pieceCoefficients(piece, &a, &b, &c) == Func1::FUNC1_ERR_OK;
            m_pieces.insert(m_pieces.end(), {a, b, c});
        }
    } catch (const std::out_of_range&) {
        // An index past the law's pieces also leaves the law unreadable, so forcesAt gives zeros.
        m_readable = false;
    }
}

void VelboBarForces::set(const VelboStrainPath& path, const std::vector<Bar>& bars, double momentX, double momentY,
                         double cosine, double sine)
{
    m_path.emplace(path);
    // Within the room reserved: nothing is allocated.
    m_bars.assign(bars.begin(), bars.end());
    m_momentX = momentX;
    m_momentY = momentY;
    m_cosine = cosine;
    m_sine = sine;
    for (int e = 0; e <= VelboStrainPath::kStages; ++e) {
        // The entry at e = kStages is the last stage read at fraction 1, that is, where it ends.
        const int stage = std::min(e, VelboStrainPath::kStages - 1);
        m_stageRatio[e] = path.ratioInStage(static_cast<VelboStrainPath::Stage>(stage), e - stage);
        path.plane(m_stageRatio[e], &m_stageTop[e], &m_stageBottom[e]);
    }
}

void VelboBarForces::forcesAt(double w, double* out) const
{
    out[0] = out[1] = out[2] = 0.0;
    if (!m_readable || !m_path) {
        return;
    }
    const int stage = std::clamp(static_cast<int>(std::floor(w)), 0, VelboStrainPath::kStages - 1);
    const double ratio = m_path->ratioInStage(static_cast<VelboStrainPath::Stage>(stage), w - stage);
    double xTop = 0.0;
    double xBot = 0.0;
    m_path->plane(ratio, &xTop, &xBot);
    const VelboStrainPath::Ranges& r = m_path->ranges();
    // The plane's strain is linear in y, going from xTop at the top of the concrete to xBot at the
    // lowest bar; g is its slope and e0 its value at y = 0.
    const double g = (xBot - xTop) / (r.barBottom - r.clsTop);
    const double e0 = xTop - r.clsTop * g;
    double fz = 0.0;
    double mx = 0.0;
    double my = 0.0;
    const std::size_t pieces = m_limits.size();
    for (const Bar& bar : m_bars) {
        const double strain = g * bar.y + e0;
        // The first limit strictly above the strain, as the law picks it.
        std::size_t i = 0;
        // Example: with limits {-0.002, 0.002}, a strain of 0.001 stops at i = 1, the middle
        // piece, while a strain of exactly 0.002 goes on to i = 2, the last piece.
        while (i < pieces && !(strain < m_limits[i])) {
            ++i;
        }
        const double* k = &m_pieces[3 * i];
        const double force = ((k[0] * strain + k[1]) * strain + k[2]) * bar.area;
        fz += force;
        mx += force * (bar.y - m_momentY);
        my += force * (bar.x - m_momentX);
    }
    out[0] = fz;
    // The moments are taken about (m_momentX, m_momentY) and then turned by the direction's cosine
    // and sine.
    out[1] = mx * m_cosine - my * m_sine;
    out[2] = mx * m_sine + my * m_cosine;
}

void VelboBarForces::turns(std::vector<double>& places) const
{
    if (!m_readable || !m_path) {
        return;
    }
    const VelboStrainPath::Ranges& r = m_path->ranges();
    const double span = r.barBottom - r.clsTop;
    for (const Bar& bar : m_bars) {
        const double share = (bar.y - r.clsTop) / span;
        // Within a stage the bar's strain moves evenly with the distance
        // along the path, from its strain where the stage starts to its
        // strain where it ends.
        double start = m_stageTop[0] + (m_stageBottom[0] - m_stageTop[0]) * share;
        for (int s = 0; s < VelboStrainPath::kStages; ++s) {
            const double end = m_stageTop[s + 1] + (m_stageBottom[s + 1] - m_stageTop[s + 1]) * share;
            for (const double limit : m_limits) {
                // If the bar's strain does not move in the stage, u is infinite or NaN and the
                // test below drops it. Example: start -0.001, end 0.003 and limit 0.002 give u =
                // 0.75, which is the place 0.75 in stage 0.
                const double u = (limit - start) / (end - start);
                if (!(u > 0.0 && u < 1.0)) {
                    continue;
                }
                const auto stage = static_cast<VelboStrainPath::Stage>(s);
                // The fraction of the stage: the distance's own but in the
                // top-fibre pivot, whose quantity is the neutral axis.
                const double fraction =
                    stage == VelboStrainPath::STAGE_TOP_PIVOT
                        ? m_path->fractionInStage(stage, m_stageRatio[s] + u * (m_stageRatio[s + 1] - m_stageRatio[s]))
                        : u;
                if (fraction > 0.0 && fraction < 1.0) {
                    // The places come per bar and per limit, neither sorted nor merged;
                    // VelboDirectionCurve::m_measure sorts them.
                    places.push_back(s + fraction);
                }
            }
            start = end;
        }
    }
}

std::size_t VelboBarForces::turnRoom(std::size_t bars) const
{
    // A bar passes a limit at most once a stage: its strain moves one way
    // in each.
    return bars * m_limits.size() * VelboStrainPath::kStages;
}
