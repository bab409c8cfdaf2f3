/*
 * Finds, one direction at a time, the places along the strain path where the curve of forces
 * turns. It reuses buffers sized once in the constructor. find() caches the strains where the
 * stages end, collects each bar's limit crossings with their weights, and keeps a few of them at
 * even shares of the running weight. It then adds the places where the top of the concrete reaches
 * the concrete law's highest limit, and merges both sorted lists into positions() without near
 * duplicates.
 */
#include "velbocore/velbocurveturns.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {
// The offset of the shares from the simple fractions: the golden section.
constexpr double kShareOffset = 0.3819660112501051;
}  // namespace

VelboCurveTurns::VelboCurveTurns(const std::vector<double>& barLimits, std::size_t bars, int shares,
                                 const std::vector<double>& concreteLimits)
    : m_barLimits(barLimits)
    , m_concreteStart()
    , m_shares(std::max(shares, 0))
    , m_turns()
    , m_spread()
    , m_concrete()
    , m_positions()
{
    // A fibre passes a limit at most once a stage.
    m_turns.reserve(bars * barLimits.size() * VelboStrainPath::kStages);
    // Zero shares leave m_spread empty, so positions() holds only the concrete's turns.
    m_spread.reserve(static_cast<std::size_t>(m_shares));
    if (!concreteLimits.empty()) {
        m_concreteStart.push_back(*std::max_element(concreteLimits.begin(), concreteLimits.end()));
    }
    // Room for one concrete turn per stage, since the loop in find adds at most one per stage for
    // each start.
    m_concrete.reserve(m_concreteStart.size() * VelboStrainPath::kStages);
    m_positions.reserve(m_spread.capacity() + m_concrete.capacity());
}

void VelboCurveTurns::find(const VelboStrainPath& path, const std::vector<Bar>& bars)
{
    m_turns.clear();
    m_concrete.clear();
    m_positions.clear();
    // The planes where the stages start, and where the last one ends.
    for (int e = 0; e <= VelboStrainPath::kStages; ++e) {
        const int stage = std::min(e, VelboStrainPath::kStages - 1);
        const double ratio = path.ratioInStage(static_cast<VelboStrainPath::Stage>(stage), e - stage);
        path.plane(ratio, &m_stageEnds[e][0], &m_stageEnds[e][1]);
    }
    for (const Bar& bar : bars) {
        // Depths count from the top of the concrete, where the strain planes' span starts.
        m_addBar(path, bar.y - path.ranges().clsTop, bar.area);
    }
    m_spreadBars();
    // The top of the concrete, at depth 0.
    for (int s = 0; s < VelboStrainPath::kStages; ++s) {
        for (const double limit : m_concreteStart) {
            const double fraction = path.stageFraction(static_cast<VelboStrainPath::Stage>(s), 0.0, limit);
            if (fraction > 0.0 && fraction < 1.0) {
                m_concrete.push_back(s + fraction);
            }
        }
    }
    std::sort(m_concrete.begin(), m_concrete.end());
    // Both lists are sorted: m_spread because m_spreadBars walks the sorted turns forward. So the
    // merge keeps them in order.
    std::merge(m_spread.begin(), m_spread.end(), m_concrete.begin(), m_concrete.end(),
               std::back_inserter(m_positions));
    // Each kept position absorbs every later one that lies less than kOneTurn beyond it, so a run
    // close to the first one collapses to that first.
    m_positions.erase(std::unique(m_positions.begin(), m_positions.end(),
                                  [](double kept, double next) { return next - kept < kOneTurn; }),
                      m_positions.end());
}

void VelboCurveTurns::m_addBar(const VelboStrainPath& path, double depth, double area)
{
    // The bar's strain at the ends of each stage: the strain it travels in
    // the stage is the weight of its turns there.
    const double share = depth / (path.ranges().barBottom - path.ranges().clsTop);
    double strain[VelboStrainPath::kStages + 1];
    for (int e = 0; e <= VelboStrainPath::kStages; ++e) {
        strain[e] = m_stageEnds[e][0] + (m_stageEnds[e][1] - m_stageEnds[e][0]) * share;
    }
    for (int s = 0; s < VelboStrainPath::kStages; ++s) {
        const double weight = area * std::fabs(strain[s + 1] - strain[s]);
        if (!(weight > 0.0 && std::isfinite(weight))) {
            continue;
        }
        for (const double limit : m_barLimits) {
            const double fraction = path.stageFraction(static_cast<VelboStrainPath::Stage>(s), depth, limit);
            // Turns beyond the reserved room are dropped instead of being allocated.
            if (fraction > 0.0 && fraction < 1.0 && m_turns.size() < m_turns.capacity()) {
                m_turns.push_back(Turn{s + fraction, weight});
            }
        }
    }
}

void VelboCurveTurns::m_spreadBars()
{
    m_spread.clear();
    std::sort(m_turns.begin(), m_turns.end(), [](const Turn& a, const Turn& b) { return a.position < b.position; });
    // After this loop each turn's weight is the total up to and including it, so the turns can be
    // searched by share.
    double weight = 0.0;
    for (Turn& turn : m_turns) {
        weight += turn.weight;
        // From here on, the weight up to and with the turn.
        turn.weight = weight;
    }
    if (!(weight > 0.0 && std::isfinite(weight))) {
        return;
    }
    auto turn = m_turns.begin();
    for (int i = 0; i < m_shares; ++i) {
        // Example: with 2 shares and a total of 10, the targets are 1.91 and 6.91; with running
        // weights 4, 8 and 10 they pick the first and the second turn.
        const double share = (i + kShareOffset) / m_shares * weight;
        // The search goes on from the last turn picked because the targets grow. Two targets that
        // land on one turn add it only once.
        turn = std::find_if(turn, m_turns.end(), [share](const Turn& t) { return t.weight >= share; });
        if (turn == m_turns.end()) {
            break;
        }
        if (m_spread.empty() || m_spread.back() != turn->position) {
            m_spread.push_back(turn->position);
        }
    }
}
