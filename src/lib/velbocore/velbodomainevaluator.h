#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

#include "velbocore/velboareaproperties.h"
#include "velbocore/velbobarforces.h"
#include "velbocore/velbodirectioncurve.h"
#include "velbocore/velbolineallocator.h"
#include "velbocore/velbonode2d.h"
#include "velbocore/velbostrainpath.h"
#include "velbocore/velbotriangleclip.h"

class VelboCostitutiveLaw;
class VelboSectionForces;
class VelboSectionModel;

// The points of a reinforced-concrete section's domain, made without
// touching the model, each bit for bit the one the model path makes
// (setAngle, meshesReset, deformatorSliceFromLaw, deformatorForces):
// - a workspace turns its own copy of the node coordinates with the node's
//   own rotation, and takes the ranges as the model takes them;
// - a triangle that no ray of the point crosses is integrated whole, from
//   moments made once per direction with the triangle's own closed forms
//   (VelboTriangleIntegral); a crossed one is cut as its mesh would cut it
//   (VelboTriangleClip), its sub-triangles integrated in chain order;
// - forces are summed as the model sums them: elements in list order, the
//   sub-triangles of each element from zero, the moments then moved to the
//   moment point and turned back with the forces' own operations.
// Whatever it does not reproduce (a missing law or node, an element it does
// not know, a slicing the mesh would refuse, a span that is not positive, a
// path of no finite length, a point that is not finite) it reports as false,
// and its caller leaves the section to the model path.
class VelboDomainEvaluator {
public:
    // Reads the elements and laws of the model, without moving its nodes.
    // limits: those of the strain path; sliceLaw: the law whose limits slice
    // the concrete.
    VelboDomainEvaluator(const VelboSectionModel& model, const VelboStrainPath::Limits& limits,
                         const VelboCostitutiveLaw& sliceLaw, const VelboNode2D& momentPoint);

    // Whether the evaluator reproduces the section.
    bool sound() const { return m_sound; }
    int triangles() const { return static_cast<int>(m_triangles.size()); }
    int circles() const { return static_cast<int>(m_circles.size()); }
    // The limits of the bars' law: the last bar's, which the strain path
    // takes; and the strains at which the concrete is sliced.
    const std::vector<double>& barLimits() const { return m_barLimits; }
    const std::vector<double>& sliceStrains() const { return m_sliceStrains; }
    // The law of the last bar, which the strain path takes.
    const VelboCostitutiveLaw& barLaw() const { return *m_barLaws[static_cast<std::size_t>(m_circles.back().law)].law; }
    // What the points are taken about.
    double momentX() const { return m_momentX; }
    double momentY() const { return m_momentY; }

    // Reads the saved geometry of the nodes, about whose concrete barycentre
    // every direction turns. The model's nodes are put back to it, as the
    // first setAngle of a build does.
    void readGeometry(VelboSectionModel& model);

    // What one thread works with: its own geometry of the current direction
    // and every buffer of a point, sized once, in cache lines of its own.
    class Workspace {
    public:
        // forces: what the points are turned back with, made by the thread
        // that starts the build, so that the forces' live-instance counter
        // only changes on that thread.
        Workspace(const VelboDomainEvaluator& evaluator, VelboSectionForces& forces);

        // The bars in the geometry of the current direction, and the turn
        // that takes its points back.
        const std::vector<VelboBarForces::Bar>& bars() const { return m_bars; }
        double cosine() const { return m_cosine; }
        double sine() const { return m_sine; }

    private:
        friend class VelboDomainEvaluator;
        // A triangle in the geometry of the current direction.
        struct TurnedTriangle {
            double yTop, yBot, yG;
            VelboAreaProperties moments;
        };

        VelboLineVector<double> m_x;
        VelboLineVector<double> m_y;
        VelboLineVector<TurnedTriangle> m_triangles;
        std::vector<VelboBarForces::Bar> m_bars;
        // The cosine and sine of the turn of the current direction, which
        // turn its nodes and turn its points back.
        double m_cosine = 1.0;
        double m_sine = 0.0;
        VelboLineVector<double> m_rays;
        // The lowest and the highest of the rays: a triangle wholly on one
        // side of both is crossed by none.
        double m_rayLow = 0.0;
        double m_rayHigh = 0.0;
        // a, b, c of sigma(y) for every piece of every law, under the current plane.
        VelboLineVector<double> m_stress;
        // The same of the rate of sigma(y) under each plane rate of a pilot
        // plane: kPilotRates tables of m_stress's size, one after the other.
        VelboLineVector<double> m_stressRates;
        VelboTriangleClip m_clip;
        VelboSectionForces& m_forces;
    };

    // The strain path of the direction at the angle, the workspace's
    // geometry turned to it.
    VelboStrainPath turnTo(double angle, Workspace& workspace) const;
    // The point of the path at the ratio, turned back by the angle of the
    // direction the workspace is turned to, into out[0..2]; false when it
    // cannot be made here.
    bool point(const VelboStrainPath& path, double ratio, Workspace& workspace, double* out) const;

    // The most plane rates a pilot plane takes.
    static constexpr int kPilotRates = 2;
    // What a plane of a direction's pilot gives: the point, the share of the
    // concrete in it, and how fast that share changes as the plane moves
    // along the path. Each triple is moved to the moment point and turned
    // back as the points are; each bit for bit what the model gives (the
    // triangles' elementForcesByLaw and elementForceRatesByLaw summed in
    // list order, then translate and rotate).
    // What a plane of a direction's pilot gives: the point (bit for bit what
    // point() gives at the ratio), the share of the concrete in it, and how
    // fast that share changes as the plane moves along the path, under each
    // plane rate asked for. Each triple is moved to the moment point and
    // turned back as the points are; each bit for bit what the model gives
    // (the triangles' elementForcesByLaw and elementForceRatesByLaw summed
    // in list order, then translate and rotate).
    using PilotForces = VelboDirectionCurve::PilotForces;
    // The pilot plane of the path at the ratio, with the concrete's rate
    // under rates[0 .. rateCount - 1] (rateCount 1 to kPilotRates; the
    // rates not asked for are zero), made in one pass over the elements.
    // False where point() is false, and for a count it has no room for. The
    // concrete and the rates are not checked: a caller that needs them
    // finite checks them.
    bool pilot(const VelboStrainPath& path, double ratio, const VelboStrainPath::PlaneRate* rates, int rateCount,
               Workspace& workspace, PilotForces& out) const;

private:
    // The piece of a law at the strain: the first of the law's internal
    // limits strictly above it (a strain on a limit belongs to the piece on
    // its right, NaN to the last piece). Inline: it is asked for every
    // element of every point.
    [[gnu::always_inline]] static int m_pieceOf(const std::vector<double>& limits, double strain)
    {
        const int n = static_cast<int>(limits.size());
        int i = 0;
        while (i < n && !(strain < limits[i])) {
            ++i;
        }
        return i;
    }

    // An entry of the model's element list: a triangle or a circle.
    struct Element {
        bool triangle;
        int index;
    };
    struct Triangle {
        int node[3];
        int law;
    };
    struct Circle {
        int node;
        double area;
        int law;
    };
    // The law of a bar: the pieces of a bilinear law of the system's own
    // class, each constant or linear in the strain between its internal
    // limits, read once; any other law is asked for its stress, as the model
    // asks it.
    struct BarLaw {
        const VelboCostitutiveLaw* law;
        bool read;
        std::vector<double> limits;
        std::vector<double> slopes;   // NaN for a constant piece
        std::vector<double> offsets;

        [[gnu::always_inline]] double stress(double strain) const
        {
            if (!read) {
                return asked(strain);
            }
            const std::size_t i = static_cast<std::size_t>(m_pieceOf(limits, strain));
            return std::isnan(slopes[i]) ? offsets[i] : (slopes[i] * strain) + offsets[i];
        }
        double asked(double strain) const;
    };
    // The pieces of a triangle law as quadratics in the strain, between its
    // internal limits, as VelboTriangle reads them.
    struct LawTable {
        const VelboCostitutiveLaw* law;
        std::vector<double> limits;
        std::vector<double> pieces;  // alpha, beta, gamma of piece i at 3i
        std::size_t offset;          // of its pieces' coefficients in a workspace's stress table

        // The piece of the strain (m_pieceOf).
        [[gnu::always_inline]] int pieceOf(double strain) const { return m_pieceOf(limits, strain); }
    };
    // Forces summed from zero.
    struct Sum {
        double fz = 0.0;
        double mx = 0.0;
        double my = 0.0;
    };
    // What a pilot plane sums besides the point: the triangles alone, and
    // their rates under the first `rates` plane rates.
    struct PilotSum {
        int rates = 0;
        Sum concrete;
        Sum rate[kPilotRates];
    };

    bool m_readSection(const VelboSectionModel& model, const VelboCostitutiveLaw& sliceLaw);
    int m_lawTable(const VelboCostitutiveLaw* law);
    int m_barLaw(const VelboCostitutiveLaw* law);
    // The steps of a turn: the nodes, by the cosine and sine the workspace
    // holds, then the triangles in that geometry, then the ranges of the
    // turned section.
    void m_turnNodes(Workspace& workspace) const;
    void m_turnTriangles(Workspace& workspace) const;
    VelboStrainPath::Ranges m_ranges(const Workspace& workspace) const;
    // The point of the path at the ratio, into total[0..2]; with kPilot,
    // also the concrete and its rates under rates[0 .. pilot->rates - 1]
    // into *pilot, before they are moved and turned. False when it cannot
    // be made here.
    template <bool kPilot>
    bool m_point(const VelboStrainPath& path, double ratio, const VelboStrainPath::PlaneRate* rates,
                 Workspace& workspace, double* total, PilotSum* pilot) const;
    // The forces of the section under the strain eps(y) = g*y + e0 of the
    // current point, whose rays the workspace holds; false when a triangle
    // cannot be cut. With kPilot, also the sums of a pilot plane, whose
    // rate tables the workspace holds; without, the point alone, at the
    // point's own cost.
    template <bool kPilot>
    bool m_forces(double g, double e0, Workspace& workspace, Sum& sum, PilotSum* pilot) const;
    // Adds to rates[0 .. rateCount - 1] the rates of a mesh triangle on the
    // piece at `offset` of the workspace's rate tables; moments() gives its
    // moments, asked only for a rate that is not zero.
    template <typename Moments>
    void m_addRates(const Workspace& workspace, std::size_t offset, int piece, const Moments& moments, Sum* rates,
                    int rateCount) const;
    // Moves the forces to the moment point and turns them back as the
    // points are, with the workspace's triple.
    void m_moveAndTurn(const Sum& sum, Workspace& workspace, double* out) const;

    const VelboStrainPath::Limits m_limits;
    const double m_momentX;
    const double m_momentY;
    bool m_sound;
    // Whether every coordinate of every turn is small enough that no moment
    // of area overflows.
    bool m_smallCoordinates;

    // The nodes the elements use, in order of first use, and whether the
    // model turns them (a node it does not list stays put).
    std::vector<const VelboNode2D*> m_nodes;
    std::vector<char> m_nodeTurns;
    // Centre of every turn: the concrete barycentre of the saved geometry;
    // and the coordinates of the nodes there.
    VelboNode2D m_turnBase;
    std::vector<double> m_nodeX;
    std::vector<double> m_nodeY;
    std::vector<Element> m_elements;
    std::vector<Triangle> m_triangles;
    std::vector<Circle> m_circles;
    std::vector<LawTable> m_laws;
    std::vector<BarLaw> m_barLaws;
    // Strains of the concrete law at which the meshes are sliced.
    std::vector<double> m_sliceStrains;
    std::vector<double> m_barLimits;
};
