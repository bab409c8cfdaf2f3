/*
 * Works out the ratio of each point of one direction along its strain path. The constructor picks
 * a layout from the skip bar law and where its bars yield. ratio(j) returns the ends of each run
 * straight from the path. It reads inner points from the measured curve at even shares of its
 * length, keeping a cursor between calls.
 */
#include "velbocore/velbodirectionratios.h"

#include <algorithm>
#include <cmath>

#include "velbocore/velbobilinear.h"
#include "velbocore/velbodirectioncurve.h"

VelboDirectionRatios::VelboDirectionRatios(const VelboStrainPath& path, const VelboBilinear* skipBarLaw,
                                           int ratioDivision, const VelboDirectionCurve* curve)
    : m_kind(KIND_UNIFORM)
    , m_ratioDivision(ratioDivision)
    , m_shareStep(1.0 / ratioDivision)
    , m_count(ratioDivision + 1)
    , m_skipStart(0.0)
    , m_curve(curve)
    , m_startShare(0.0)
    , m_step(0)
{
    if (!skipBarLaw) {
        return;
    }
    const VelboStrainPath::Ranges& r = path.ranges();
    const double esy = skipBarLaw->esy();
    // The top-of-concrete strain when the bars span esy over their depth, as a ratio of the path's
    // length; the skip starts at the smaller of this and esu over that length.
    const double ratioByBar = ((r.clsTop - r.barBottom) * (esy / (r.barTop - r.barBottom))) / path.length();
    const double ratioByCls = skipBarLaw->esu() / path.length();
    m_skipStart = std::fmin(ratioByBar, ratioByCls);
    m_count = ratioDivision + 2;
    // No ratio strictly inside the path to start from: all bars at one depth
    // (the ratio by bar is -infinity), or limits that put both ratios outside
    // it. The points then run over the whole path after 0, which keeps the
    // count and gives distinct planes.
    m_kind = m_skipStart > 0.0 && m_skipStart < 1.0 ? KIND_SKIP : KIND_SKIP_AFTER;
    if (m_kind == KIND_SKIP_AFTER) {
        // The n + 2 points then sit at shares j / (n + 1), for example 0.2 apart for n = 4.
        m_shareStep = 1.0 / (ratioDivision + 1);
    }
    if (m_kind == KIND_SKIP && m_curve && innerPoints()) {
        m_startShare = m_curve->rebarPivotShare(m_skipStart);
    }
}

bool VelboDirectionRatios::innerPoints() const
{
    // With KIND_SKIP_AFTER and n = 1, point 1 lies between ends 0 and 2; the other layouts need n
    // = 2 for one.
    return m_kind == KIND_SKIP_AFTER ? m_ratioDivision >= 1 : m_ratioDivision >= 2;
}

double VelboDirectionRatios::ratio(int j) const
{
    const int n = m_ratioDivision;
    switch (m_kind) {
    case KIND_UNIFORM:
        if (j == 0 || j == n) {
            return static_cast<double>(j) / n;
        }
        return m_curve->ratioAtShare(j * m_shareStep, m_step);
    case KIND_SKIP: {
        if (j == 0) {
            return 0.0;
        }
        const int i = j - 1;
        if (i == 0 || i == n) {
            // i = 0 gives the skip start, i = n gives 1.
            return (1.0 - m_skipStart) * (static_cast<double>(i) / n) + m_skipStart;
        }
        // The shares run from the skip start's share to 1; for example start 0.3, n = 4, i = 2
        // gives 0.65.
        const double share = m_startShare + (1.0 - m_startShare) * (i * m_shareStep);
        // No inner point falls below the run's start.
        return std::max(m_skipStart, m_curve->ratioAtShare(share, m_step));
    }
    case KIND_SKIP_AFTER:
        if (j == 0 || j == n + 1) {
            return static_cast<double>(j) / (n + 1);
        }
        return m_curve->ratioAtShare(j * m_shareStep, m_step);
    }
    return 0.0;
}
