#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "velbocore/velbobarforces.h"
#include "velbocore/velbostrainpath.h"

class VelboAreaProperties;

// The curve of forces (Fz, Mx, My) of one direction along its strain path,
// measured so that the points of the direction can be placed at even steps
// of its length (VelboDirectionRatios).
//
// Places along the path run through each stage's own quantity
// (VelboStrainPath::ratioInStage): stage s covers the places s to s + 1.
// The curve is the sum of two parts:
// - the bars (VelboBarForces), worked out at any place from their law, the
//   places where they yield included;
// - the concrete, from a pilot of strain planes that gives its forces and
//   how fast they change, joined by cubic Hermite arcs.
//
// Besides the ends of the stages and the place where the top of the
// concrete starts to carry stress, the pilot takes two passes of a number
// of planes fixed by the ratio division alone: a first spread evenly over
// the places from where the concrete starts on, and a second spread at even
// shares of a measure that weighs each step of the first by how much its
// concrete turns, how far it moves and how long it is. The length is summed
// piece by piece between the planes and the bars' turns, from the curve's
// speed at the ends and the middle of each piece. Every plane moves
// continuously with the section and its laws, and so does every length and
// every share: the points never jump when the section changes a little.
//
// The length is measured in one scale for every direction of a domain,
// known before any pilot is taken (scaleOf), so that each direction is
// measured as soon as its pilot is taken and point j of neighbouring
// directions lie at matching places of the domain's surface.
class VelboDirectionCurve
{
public:
    // What Fz and the moments are divided by when the curve is measured.
    struct Scale {
        double fz;
        double moment;
    };
    // Fz over its fall from uniform tension to uniform compression (the
    // same in every direction), the moments over that fall times a length
    // of the section: 0.8 times the radius of gyration of the concrete about
    // its barycentre, about where the moments of a domain span.
    static Scale scaleOf(double tensionFz, double compressionFz, double radiusOfGyration);
    // The radius of gyration about its barycentre of an area given by its
    // properties about the origin.
    static double radiusOfGyration(const VelboAreaProperties& area);

    // The strain where a concrete law with these limits starts to carry
    // stress: its highest limit, or not a number for none.
    static double concreteStartOf(const std::vector<double>& lawLimits);

    // What every direction of a domain takes its curve with.
    struct Domain {
        Scale scale;
        // The strain where the concrete law starts to carry stress (its
        // highest limit), or not a number.
        double concreteStart;
        // What the points are taken about (VelboSectionForces::translate).
        double momentX;
        double momentY;
    };

    // What a plane of the pilot gives (VelboDomainEvaluator::pilot): the
    // forces of the whole section, those of the concrete alone, and how fast
    // the concrete's change with the place, once for each rate asked for.
    struct PilotForces {
        double total[3];
        double concrete[3];
        double rate[2][3];
    };

    // Room for the pilot and the measure of a direction of ratioDivision
    // steps with up to `turnRoom` turns of its bars, so that taking and
    // measuring it allocates nothing.
    VelboDirectionCurve(int ratioDivision, std::size_t turnRoom);

    // The most planes the pilot of a direction of ratioDivision steps
    // takes: its passes and the ends of its stages, and one more in each
    // stage where the concrete starts to carry stress inside it.
    static int pilotPlanes(int ratioDivision);

    // Takes the pilot of the path and measures the curve in the domain's
    // scale, with the bars of the direction (in its geometry, turned back by
    // cosine and sine as its points are) worked out in barForces.
    // pilotAt(ratio, rates, count, forces) makes the plane at the ratio and
    // its concrete's rate of change for each of the `count` plane rates,
    // giving false when it cannot, which this gives back.
    template <typename PilotAt>
    bool take(const VelboStrainPath& path, const Domain& domain, const std::vector<VelboBarForces::Bar>& bars,
              double cosine, double sine, VelboBarForces& barForces, PilotAt&& pilotAt)
    {
        barForces.set(path, bars, domain.momentX, domain.momentY, cosine, sine);
        m_start(path, domain.concreteStart);
        for (std::size_t k = 0; k < m_knots.size(); ++k) {
            if (!m_evaluate(m_knots[k], pilotAt)) {
                // Nothing of a pilot cut short is read.
                m_path.reset();
                return false;
            }
        }
        m_addSecondPass(domain.scale);
        for (std::size_t k = 0; k < m_knots.size(); ++k) {
            if (m_knots[k].fresh && !m_evaluate(m_knots[k], pilotAt)) {
                m_path.reset();
                return false;
            }
        }
        m_measure(barForces, domain.scale);
        return true;
    }

    // Whether a pilot was taken and measured.
    bool taken() const { return m_path.has_value(); }
    // The planes of the pilot taken.
    int size() const { return static_cast<int>(m_knots.size()); }
    // The ratio of the plane at the share (0 to 1) of the measured length;
    // the share itself before a pilot is taken. cursor: where to start
    // looking for it, left where it was found, so that rising shares are
    // found at once; the ratio is the same from any cursor.
    double ratioAtShare(double share, std::size_t& cursor) const;
    // The share of the measured length up to the plane of the rebar pivot
    // at the ratio (clamped to that stage); 0 before a pilot is taken.
    double rebarPivotShare(double ratio) const;
    // The forces of the whole section at uniform tension or uniform
    // compression into forces[0..2] when the ratio is theirs: the ends of a
    // direction need not be made again. False otherwise.
    bool endForces(double ratio, double* forces) const;
    // A copy holding what the ratios read and no room besides, for a
    // direction whose points several threads make.
    VelboDirectionCurve measured() const;

private:
    struct Knot {
        double w;
        double concrete[3];
        // The rates on the side of the place before it and after it: they
        // differ at the end of a stage.
        double rateBefore[3];
        double rateAfter[3];
        double total[3];
        // The second pass's turn, move and share of its measure of the step
        // to the next knot.
        double turn;
        double move;
        double mass;
        bool fresh;
    };
    // A piece of the measure, between two breaks, along a variable v that
    // the bars' forces follow smoothly there: the place itself, or in the
    // top-fibre pivot the logarithm of the depth of the neutral axis (the
    // bars and the ratio follow the inverse of the depth, the concrete the
    // depth itself). The curve's speed along v is known at the piece's
    // ends and middle: the halves' lengths are those under the parabola
    // through the three, and on each half the speed runs evenly from one
    // end's to the other's, so that the fraction of v at a length is the
    // root of a quadratic.
    struct Sample {
        // Where the piece starts and ends, and the ratios there.
        double w0;
        double w1;
        double ratio0;
        double ratio1;
        // How far v runs along the logarithm of the depth, nothing along
        // the place, and 1 / expm1(-that).
        double logDepth;
        double inverseFall;
        // The length up to the piece, and its own.
        double length;
        double span;
        // Each half: its length, the inverse of it (nothing for none), the
        // share of the speed at its start, and 1 - twice that share.
        struct Half {
            double length;
            double inverse;
            double start;
            double bend;
        } half[2];
    };

    VelboDirectionCurve() = default;

    template <typename PilotAt>
    bool m_evaluate(Knot& knot, PilotAt& pilotAt)
    {
        const VelboStrainPath& path = *m_path;
        // At the end of a stage the plane changes at one rate on each side;
        // uniform tension and compression have one side each.
        const int whole = static_cast<int>(knot.w);
        const bool stageEnd = knot.w == static_cast<double>(whole);
        const int before = stageEnd ? whole - 1 : whole;
        const int after = stageEnd && whole == VelboStrainPath::kStages ? -1 : whole;
        VelboStrainPath::PlaneRate rates[2];
        int count = 0;
        if (before >= 0) {
            rates[count++] = path.planeRate(static_cast<VelboStrainPath::Stage>(before), knot.w - before);
        }
        if (after >= 0 && after != before) {
            rates[count++] = path.planeRate(static_cast<VelboStrainPath::Stage>(after), knot.w - after);
        }
        PilotForces forces{};
        if (!pilotAt(m_ratioAt(knot.w), rates, count, forces)) {
            return false;
        }
        for (int c = 0; c < 3; ++c) {
            knot.concrete[c] = forces.concrete[c];
            knot.total[c] = forces.total[c];
            knot.rateBefore[c] = forces.rate[0][c];
            knot.rateAfter[c] = forces.rate[count - 1][c];
        }
        knot.fresh = false;
        return true;
    }

    // The planes at the ends of the stages, where the concrete starts to
    // carry stress, and the first pass.
    void m_start(const VelboStrainPath& path, double concreteStart);
    // The knots by place, from two runs by place: those before `sorted`
    // and the rest.
    void m_sortKnots(std::size_t sorted);
    // The second pass, among the planes of the first.
    void m_addSecondPass(const Scale& scale);
    // The length of the curve piece by piece, the bars' turns among the breaks.
    void m_measure(const VelboBarForces& bars, const Scale& scale);
    // The halves' lengths and cubics of a piece from the speeds at its ends
    // and middle.
    static void m_shape(Sample& piece, double speed0, double speedMiddle, double speed1);
    // The fraction of a piece's v at the length g along it.
    static double m_fractionAt(const Sample& piece, double g);
    // The concrete's forces at w by the Hermite arc of knots k and k + 1.
    void m_concreteAt(std::size_t k, double w, double* out) const;
    // The ratio of the plane at the place w.
    double m_ratioAt(double w) const;

    int m_ratioDivision = 1;
    int m_firstPass = 0;
    int m_secondPass = 0;
    // The place before which the concrete carries no stress.
    double m_concreteFrom = 0.0;
    std::optional<VelboStrainPath> m_path;
    // The pilot's planes by place.
    std::vector<Knot> m_knots;
    std::vector<Knot> m_merge;
    // The places where the measure's pieces end: the knots (by index) and
    // the bars' turns (knot -1, and their places in m_turns).
    struct Break {
        double w;
        int knot;
    };
    std::vector<double> m_turns;
    std::vector<Break> m_breaks;
    std::vector<Sample> m_samples;
    // Whether the curve has a length.
    bool m_measured = false;
};
