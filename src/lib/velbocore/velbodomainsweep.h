#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "velbocore/velbodirectioncurve.h"
#include "velbocore/velbodomainevaluator.h"
#include "velbocore/velbostrainpath.h"

class VelboBilinear;
class VelboCostitutiveLaw;
class VelboInteractionPoints;
class VelboNode2D;
class VelboSectionForces;
class VelboSectionModel;

// The interaction-domain build on several threads. The points are shared
// out in pieces: whole directions, several to a piece, or, for a direction
// of much work, parts of it. A thread takes a direction's pilot when it
// turns to the direction (VelboDirectionCurve), measures its curve at once
// in the scale of the whole domain and makes the piece's points
// (VelboDomainEvaluator): a thread keeps one curve, its own, and no thread
// waits for another. The point of direction i and step j goes to slot
// i * pointsPerDirection + j whatever thread made it, and its bits are the
// same on any number of threads.
//
// Each thread makes the triples of the points of its own pieces, without
// throwing when memory runs out: the run then gives std::bad_alloc on the
// calling thread. When the evaluator does not reproduce the section, or a
// worker meets an exception, run() gives false and the caller takes the
// model path, which reports what it finds.
class VelboDomainSweep {
public:
    // Reads the section from the model, without moving its nodes. limits:
    // those of the strain path; sliceLaw: the law whose limits slice the
    // concrete; skipBarLaw: the bar law of ISO_SKIP_SAME_BARVALUE, null for
    // ISO_UNIFORM; radiusOfGyration: that of the concrete in its saved
    // geometry, which with the uniform states of the first direction gives
    // the scale every direction's curve is measured in
    // (VelboDirectionCurve::scaleOf).
    VelboDomainSweep(VelboSectionModel& model, const VelboStrainPath::Limits& limits,
                     const VelboCostitutiveLaw& sliceLaw, const VelboNode2D& momentPoint,
                     const VelboBilinear* skipBarLaw, int degreeDivision, int ratioDivision,
                     double radiusOfGyration);
    ~VelboDomainSweep();
    VelboDomainSweep(const VelboDomainSweep&) = delete;
    VelboDomainSweep& operator=(const VelboDomainSweep&) = delete;

    // Makes every point on `threads` threads (at most one a point), the
    // calling one among them. It puts the model's nodes back to their saved
    // geometry, starts the others and runs `meanwhile` (when given) while
    // they work. Every thread it starts makes points: the first pieces go
    // one to each thread. It returns once every thread is done; the workers
    // are joined when the sweep goes. False: no point set, see above.
    // Memory running out on any thread throws std::bad_alloc here. Runs
    // once.
    //
    // `interrupted` (when given) is asked on the calling thread only,
    // between its pieces and while it waits for the others. When it says
    // true the others stop after their piece and run() gives false; when it
    // throws, they stop too and run() throws what it threw, once every
    // thread is done.
    bool run(int threads, const std::function<void()>& meanwhile = {},
             const std::function<bool()>& interrupted = {});
    // Whether run() stopped because `interrupted` said so.
    bool interrupted() const { return m_interrupted; }
    // The threads that made points in the run, the calling one among them.
    int threadsMakingPoints() const { return m_threadsMakingPoints; }

    // After a successful run: the point set of every point, in slot order,
    // which the caller owns; the sweep keeps no point. Until then, and after
    // a run that gave false or threw, the sweep frees the triples it made
    // when it goes.
    VelboInteractionPoints* releasePoints();

    // The threads a build takes: VELBO_THREADS when it holds a whole number
    // of 1 or more (1: everything on the calling thread; above 1024 it counts
    // as 1024); otherwise as many of the cores the process may run on as its
    // work keeps busy (threadsForWork). Never more than one a point.
    static int threadsFor(int triangles, int circles, long long points);
    // The VELBO_THREADS of threadsFor, or else the cores the process may run on.
    static int threadsFromEnvironment();
    // The threads that `work` triangle-points can keep busy, 1 to
    // `available`: one below about a millisecond of work, then one per half
    // millisecond, so that each pays for its start.
    static int threadsForWork(double work, int available);
    // The work of a build in triangle-points: every element of every point,
    // and what a point costs besides.
    static double workOf(int triangles, int circles, long long points);
    // threadsFor and workOf of this sweep.
    int threads() const;
    double work() const;

private:
    class Worker;
    struct Crew;

    // The VELBO_THREADS of threadsFor, or 0 when it does not hold one.
    static int m_threadsSetting();
    static int m_cores();
    long long m_points() const;
    double m_angle(int i) const { return (90.0 * i) / m_degreeDivision; }
    // Shares the points out: whole directions to a piece, or parts of one.
    void m_shareOut(int threads, Crew& crew) const;
    // Everything one thread does in a run: its pieces.
    void m_work(int w, Crew& crew);
    // The points of slots first .. last - 1, each in a triple of its own;
    // false when they cannot be made here.
    bool m_piece(std::size_t first, std::size_t last, Worker& worker, Crew& crew);
    // Turns the worker to direction i with its ratios, its curve taken when
    // its points need one; false when it cannot be made here.
    bool m_turnTo(int i, Worker& worker);
    // What every direction's curve is taken with, its scale from the
    // uniform states of the first direction; false when they cannot be made
    // here.
    bool m_setDomain(Worker& worker);
    // Asks `interrupted` on the calling thread, once it has said stop no
    // more; what it throws is kept for run() and stops the others.
    bool m_stopAsked(Crew& crew);

    VelboSectionModel& m_model;
    VelboDomainEvaluator m_evaluator;
    const VelboBilinear* const m_skipBarLaw;
    const int m_degreeDivision;
    const int m_ratioDivision;
    const int m_pointsPerDirection;
    const int m_directions;
    const double m_radiusOfGyration;
    VelboDirectionCurve::Domain m_domain;
    const bool m_sound;
    bool m_interrupted;
    int m_threadsMakingPoints;
    const std::function<bool()>* m_interruptCheck;
    std::exception_ptr m_checkFailure;

    // The triples of the points, slot k at k, null until made; the sweep's
    // until they are handed out.
    std::vector<VelboSectionForces*> m_made;
    // Last, so that its threads are joined before anything else goes.
    std::unique_ptr<Crew> m_crew;
};
