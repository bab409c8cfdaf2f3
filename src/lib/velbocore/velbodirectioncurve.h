#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "velbocore/velbostrainpath.h"

// The curve of forces (Fz, Mx, My) of one direction along its strain path,
// measured by a pilot of strain planes, so that the points of the direction
// can be placed at even steps of its length (VelboDirectionRatios).
//
// The pilot's planes are placed by a parameter w that runs through each
// stage's own quantity (VelboStrainPath::ratioInStage): stage s covers w from
// s to s + 1. The pilot starts with the planes at the ends of the stages and
// those where the curve turns, as the concrete starts to carry stress and as
// rows of bars yield (VelboCurveTurns). Between two planes the points are
// placed as if the curve moved at one pace in w, so the pilot then halves,
// round by round, the steps of which that is not shown:
// - a step that no halving has shown to move evenly, while it holds more
//   than two points of the direction;
// - a step shown even, while it holds more than a point and its speed in w
//   differs too much from that of a step beside it in the same stage.
// A halving shows a step even when its two halves are about as long. A
// round whose planes do not fit the pilot's room is not taken, so that a
// pilot never outgrows room(). Every choice weighs a step against a share
// of the curve's length, against its own halves or against its neighbours'
// speeds, never against the other steps of its round, so that neither
// rounding nor a tie between equal steps decides which planes the pilot
// holds; and each weighs the direction's own curve, so that a direction's
// pilot is the same whoever takes it.
//
// The length is then measured with one scale for every direction of a
// domain (measure): Fz over its range, and both moments over the larger of
// their two ranges, so that point j of neighbouring directions lie at
// matching places of the domain's surface.
class VelboDirectionCurve
{
public:
    // What Fz and the moments are divided by when the curve is measured.
    struct Scale {
        double fz;
        double moment;
    };

    // The range of the forces over the planes of several curves; its scale
    // measures all of them alike.
    class Extent
    {
    public:
        void widen(const VelboDirectionCurve& curve);
        // Fz over its range, the moments over the larger of their ranges; a
        // range that is not positive and finite leaves its forces out.
        Scale scale() const;

    private:
        bool m_empty = true;
        double m_low[3] = {0.0, 0.0, 0.0};
        double m_high[3] = {0.0, 0.0, 0.0};
    };

    // Room for the pilot of a direction of ratioDivision steps, so that
    // taking it allocates nothing.
    explicit VelboDirectionCurve(int ratioDivision);

    // The most planes the pilot of a direction of ratioDivision steps holds.
    static int room(int ratioDivision);

    // How many of the bars' turns the pilot of a direction of ratioDivision
    // steps takes (the shares of VelboCurveTurns).
    static int turns(int ratioDivision);

    // Takes the pilot of the path: pointAt(ratio, point) writes the forces
    // (Fz, Mx, My) of the plane at the ratio into point[0..2] and gives
    // false when it cannot make them, which this gives back. turns: where
    // the curve turns, stage + fraction, in order (VelboCurveTurns). The
    // planes are asked for in order of w within each round.
    template <typename PointAt>
    bool take(const VelboStrainPath& path, const std::vector<double>& turns, PointAt&& pointAt)
    {
        m_start(path, turns);
        for (Plane& plane : m_planes) {
            if (!m_evaluate(plane, pointAt)) {
                return false;
            }
        }
        m_setRefinementScale();
        while (m_markRound()) {
            m_insertMarked();
            for (Plane& plane : m_planes) {
                if (plane.fresh && !m_evaluate(plane, pointAt)) {
                    return false;
                }
            }
        }
        return true;
    }

    // Measures the length of the curve up to every plane of the pilot.
    void measure(const Scale& scale);
    // Measures every curve in the scale of them all (Extent); a curve
    // with no pilot taken adds nothing to it.
    static void measureTogether(std::vector<VelboDirectionCurve>& curves);

    // Whether a pilot was taken.
    bool taken() const { return m_path.has_value(); }
    // The number of planes of the pilot.
    int size() const { return static_cast<int>(m_planes.size()); }
    // The ratio of the plane at the share (0 to 1) of the measured length;
    // the share itself before a pilot is taken. step: where to start
    // looking for the step of the pilot that holds it, left where it was
    // found, so that rising shares are found at once.
    double ratioAtShare(double share, std::size_t& step) const;
    // The share of the measured length up to the plane of the rebar pivot
    // at the ratio (clamped to that stage); 0 before a pilot is taken.
    double rebarPivotShare(double ratio) const;
    // The forces of the pilot's first or last plane, uniform tension and
    // uniform compression, into forces[0..2] when the ratio is theirs: the
    // ends of a direction need not be made again. False otherwise.
    bool endForces(double ratio, double* forces) const;

private:
    struct Plane {
        double w;
        double forces[3];
        // The measured length up to this plane; while the pilot is taken,
        // the length of the step to the next plane.
        double arc;
        // Once measured: how far w moves along the step to the next plane
        // for each unit of its length.
        double wPerArc;
        // Made by the last round, its forces still to be taken.
        bool fresh;
        // Made halfway along a step by the last round: the two steps beside
        // it are the halves to weigh against each other.
        bool middle;
        // The step to the next plane moves evenly enough, as its halving
        // showed.
        bool even;
        // The step to the next plane is halved in the next round.
        bool halve;
    };

    template <typename PointAt>
    bool m_evaluate(Plane& plane, PointAt& pointAt)
    {
        if (!pointAt(m_ratioAt(plane.w), plane.forces)) {
            return false;
        }
        plane.fresh = false;
        return true;
    }

    // The planes at the ends of the stages and at the turns.
    void m_start(const VelboStrainPath& path, const std::vector<double>& turns);
    // The scale of the pilot's own choices, from the planes it starts with.
    void m_setRefinementScale();
    // Marks the steps of the next round: false when there are none, or more
    // than the room takes.
    bool m_markRound();
    // A plane halfway (in w) along every marked step.
    void m_insertMarked();
    // The length of the step from plane k to plane k + 1, the forces
    // multiplied by the inverse of the scale.
    double m_step(std::size_t k, const Scale& inverse) const;
    // The ratio of the plane at w.
    double m_ratioAt(double w) const;
    // Whether w is the end of a stage, where a step's speed in w says
    // nothing of its neighbour's.
    bool m_stageEnd(double w) const;

    int m_ratioDivision;
    int m_room;
    std::optional<VelboStrainPath> m_path;
    // The inverse of the scale of the pilot's own choices.
    Scale m_refinementScale;
    // The planes of the pilot, by w.
    std::vector<Plane> m_planes;
    // Whether the curve has a length, measured in arc.
    bool m_measured;
};
