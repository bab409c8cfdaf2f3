#pragma once

#include <cstddef>
#include <vector>

#include "velbocore/velbostrainpath.h"

// Where a direction's curve of forces turns along its strain path: where
// the top of the concrete leaves the stress-free strains of the concrete law
// (the law's highest limit), so that the concrete starts to carry stress,
// and where a bar passes a limit of the bar law, so that its stress starts
// or stops changing with its strain. The pilot of the curve (VelboDirectionCurve)
// takes a plane at each turn of the concrete and at a few turns of the
// bars, spread evenly over their weight, so that no step of the pilot hides
// a row of bars yielding, whether one heavy row or many light bars one
// after another.
//
// A bar's turn is weighed by how much it changes the forces: the bar's area
// times the strain the bar travels in the stage of the turn. The shares it
// is read at are offset from every simple fraction, so that the turns of
// equal rows of bars never sit exactly on one, where rounding would pick the
// turn.
class VelboCurveTurns
{
public:
    // A bar in the geometry of a direction: its centre's y and its area.
    struct Bar {
        double y;
        double area;
    };

    // Turns closer than this (in stages) are one: bars at one depth give one
    // turn, and a rounding step between them must not give two. A turn as
    // close to a plane of the pilot is that plane.
    static constexpr double kOneTurn = 1e-9;

    // Room for the turns of `bars` bars under a bar law with barLimits, read
    // at `shares` shares of their weight, and for those of the concrete, whose
    // law has concreteLimits, so that finding them allocates nothing.
    VelboCurveTurns(const std::vector<double>& barLimits, std::size_t bars, int shares,
                    const std::vector<double>& concreteLimits);

    // Finds the turns along the path of the direction the bars are given in.
    void find(const VelboStrainPath& path, const std::vector<Bar>& bars);

    // The positions of the turns the pilot takes (stage + fraction in the
    // stage, from 0 to VelboStrainPath::kStages): those of the concrete and
    // those of the bars at the shares of their weight, in order, each once.
    const std::vector<double>& positions() const { return m_positions; }

private:
    struct Turn {
        double position;
        double weight;
    };

    void m_addBar(const VelboStrainPath& path, double depth, double area);
    // The turns of the bars at the shares of their weight, into m_spread.
    void m_spreadBars();

    std::vector<double> m_barLimits;
    // The highest limit of the concrete law, when it has one.
    std::vector<double> m_concreteStart;
    int m_shares;
    std::vector<Turn> m_turns;
    std::vector<double> m_spread;
    std::vector<double> m_concrete;
    std::vector<double> m_positions;
    // The strains at the ends of the span (top, bottom) of the planes where
    // the stages start, and where the last one ends.
    double m_stageEnds[VelboStrainPath::kStages + 1][2] = {};
};
