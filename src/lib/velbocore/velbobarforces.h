#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "velbocore/velbostrainpath.h"

class VelboCostitutiveLaw;

// The forces (Fz, Mx, My) of a section's bars along the strain path of one
// direction, worked out from the bar law's pieces at any place of the path,
// and the places where a bar passes a limit of its law, where the curve of
// forces turns. Places run through each stage's own quantity: stage s from
// s to s + 1 (VelboStrainPath::ratioInStage).
//
// The direction's curve (VelboDirectionCurve) takes the bars from here and
// only the concrete from its pilot: between two planes of the pilot the bars
// move as their law says, turns included.
class VelboBarForces
{
public:
    // A bar in the geometry of a direction.
    struct Bar {
        double x, y, area;
    };

    // Reads the pieces of the bar law; room for `bars` bars.
    VelboBarForces(const VelboCostitutiveLaw& law, std::size_t bars);

    // Whether the law's pieces are constant, linear or quadratic in the
    // strain, so that the bars' forces can be worked out here.
    bool readable() const { return m_readable; }

    // The bars of a direction, its path, and what its points are taken
    // about and turned back by (VelboSectionForces::translate, rotate).
    void set(const VelboStrainPath& path, const std::vector<Bar>& bars, double momentX, double momentY,
             double cosine, double sine);

    // The forces of the bars at the place w of the path, into out[0..2];
    // zero when the law cannot be read.
    void forcesAt(double w, double* out) const;

    // Appends the places where a bar passes a limit of its law strictly
    // inside a stage.
    void turns(std::vector<double>& places) const;

    // The most places turns() gives for `bars` bars.
    std::size_t turnRoom(std::size_t bars) const;

private:
    std::vector<double> m_limits;
    // alpha, beta, gamma of piece i at 3i.
    std::vector<double> m_pieces;
    bool m_readable;
    std::optional<VelboStrainPath> m_path;
    std::vector<Bar> m_bars;
    // The strains at the top of the concrete and at the lowest bar of the
    // planes where the stages start, and where the last one ends, and the
    // distances along the path there.
    double m_stageTop[VelboStrainPath::kStages + 1];
    double m_stageBottom[VelboStrainPath::kStages + 1];
    double m_stageRatio[VelboStrainPath::kStages + 1];
    double m_momentX;
    double m_momentY;
    double m_cosine;
    double m_sine;
};
