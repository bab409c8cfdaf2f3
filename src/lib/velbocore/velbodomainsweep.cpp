#include "velbocore/velbodomainsweep.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <functional>
#include <limits>
#include <mutex>
#include <new>
#include <optional>
#include <thread>

#include "velbocore/velbobarforces.h"
#include "velbocore/velbodirectionratios.h"
#include "velbocore/velbointeractionpoints.h"
#include "velbocore/velbosectionforces.h"
#include "velbocore/velbosectionmodel.h"

namespace {
// A piece of about this much work (triangle-points): some ten milliseconds,
// so that the calling thread asks the interruption check often enough. A
// longer direction is split into parts of it, each of which takes the
// direction's pilot again: a few dozen planes beside thousands of points.
constexpr double kPieceWork = 1 << 20;
// With more than one thread, pieces enough for a few a thread, so that the
// threads finish together.
constexpr int kPiecesPerThread = 8;
}  // namespace

// What one thread works with: its workspace, the bars and the curve of the
// direction it is turned to, with that direction's ratios; cache lines of
// its own. The calling thread makes it, so that a worker allocates nothing
// but the triples of its points.
class alignas(64) VelboDomainSweep::Worker {
public:
    Worker(const VelboDomainEvaluator& evaluator, VelboSectionForces& forces, int ratioDivision)
        : workspace(evaluator, forces),
          bars(evaluator.barLaw(), static_cast<std::size_t>(evaluator.circles())),
          curve(ratioDivision, bars.turnRoom(static_cast<std::size_t>(evaluator.circles())))
    {
    }

    VelboDomainEvaluator::Workspace workspace;
    VelboBarForces bars;
    VelboDirectionCurve curve;
    // The direction the workspace is turned to, -1 before the first.
    int direction = -1;
    std::optional<VelboStrainPath> path;
    std::optional<VelboDirectionRatios> ratios;
    // The triples this thread made, not yet counted as live, and its pieces.
    unsigned int made = 0;
    std::size_t pieces = 0;
};

// The threads of a run and what they share. It outlives the run: the threads
// are joined when it goes, with the sweep, so that the caller can hand out
// the points while they end.
struct VelboDomainSweep::Crew {
    // The forces a worker turns its points with, a cache line each.
    struct alignas(64) Forces {
        VelboSectionForces forces;
    };

    // The pieces: whole directions, `directionsPerPiece` to a piece, or,
    // when `partsPerDirection` is above 1, that many parts of each direction.
    std::size_t pieces = 0;
    std::size_t directionsPerPiece = 1;
    std::size_t partsPerDirection = 1;
    std::vector<Forces> forces;
    std::vector<std::unique_ptr<Worker>> workers;
    alignas(64) std::atomic<std::size_t> nextPiece{0};
    std::atomic<bool> failed{false};
    std::atomic<bool> outOfMemory{false};
    alignas(64) std::mutex mutex;
    int working = 0;
    std::condition_variable finished;
    std::vector<std::thread> threads;

    ~Crew()
    {
        for (std::thread& t : threads) {
            if (t.joinable()) {
                t.join();
            }
        }
    }
};

namespace {
// A direction whose strain planes the evaluator can make: a span that is
// positive, under a path of finite length.
bool pathOfPlanes(const VelboStrainPath& path)
{
    return VelboStrainPath::span(path.ranges()) == VelboStrainPath::SPAN_POSITIVE && std::isfinite(path.length());
}
}  // namespace

VelboDomainSweep::VelboDomainSweep(VelboSectionModel& model, const VelboStrainPath::Limits& limits,
                                   const VelboCostitutiveLaw& sliceLaw, const VelboNode2D& momentPoint,
                                   const VelboBilinear* skipBarLaw, int degreeDivision, int ratioDivision,
                                   double radiusOfGyration)
    : m_model(model),
      m_evaluator(model, limits, sliceLaw, momentPoint),
      m_skipBarLaw(skipBarLaw),
      m_degreeDivision(degreeDivision),
      m_ratioDivision(ratioDivision),
      m_pointsPerDirection(skipBarLaw ? ratioDivision + 2 : ratioDivision + 1),
      m_directions(4 * degreeDivision + 1),
      m_radiusOfGyration(radiusOfGyration),
      m_domain{},
      m_sound(degreeDivision >= 1 && ratioDivision >= 1 && m_evaluator.sound()),
      m_interrupted(false),
      m_threadsMakingPoints(0),
      m_interruptCheck(nullptr)
{
}

VelboDomainSweep::~VelboDomainSweep()
{
    // The workers first: they may still be making triples.
    m_crew.reset();
    for (VelboSectionForces* point : m_made) {
        delete point;
    }
}

int VelboDomainSweep::m_threadsSetting()
{
    if (const char* text = std::getenv("VELBO_THREADS")) {
        char* end = nullptr;
        errno = 0;
        const long value = std::strtol(text, &end, 10);
        if (end != text && *end == '\0' && errno == 0 && value >= 1) {
            // More than a thousand threads would only wait on each other.
            return static_cast<int>(std::min(value, 1024L));
        }
    }
    return 0;
}

int VelboDomainSweep::m_cores()
{
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    if (sched_getaffinity(0, sizeof cpus, &cpus) == 0) {
        const int count = CPU_COUNT(&cpus);
        if (count > 0) {
            return count;
        }
    }
    const unsigned int cores = std::thread::hardware_concurrency();
    return cores > 0 ? static_cast<int>(cores) : 1;
}

int VelboDomainSweep::threadsFromEnvironment()
{
    const int setting = m_threadsSetting();
    return setting > 0 ? setting : m_cores();
}

int VelboDomainSweep::threadsForWork(double work, int available)
{
    // A thread does about this many triangle-points in half a millisecond,
    // some ten times what starting and joining it costs: a second thread
    // only pays from about a millisecond of work on.
    constexpr double kWorkPerThread = 5e4;
    const double fed = std::floor(work / kWorkPerThread);
    if (!(fed >= 2.0) || available < 2) {
        return 1;
    }
    return fed < available ? static_cast<int>(fed) : available;
}

double VelboDomainSweep::workOf(int triangles, int circles, long long points)
{
    // Besides its elements a point costs about as much as this many
    // triangles: its strain plane, rays and law tables.
    constexpr double kPointOverhead = 32.0;
    return (static_cast<double>(triangles) + static_cast<double>(circles) + kPointOverhead) *
           static_cast<double>(points);
}

int VelboDomainSweep::threadsFor(int triangles, int circles, long long points)
{
    const int setting = m_threadsSetting();
    const int threads = setting > 0 ? setting : threadsForWork(workOf(triangles, circles, points), m_cores());
    return static_cast<int>(std::max(1LL, std::min(static_cast<long long>(threads), points)));
}

long long VelboDomainSweep::m_points() const
{
    return static_cast<long long>(m_directions) * m_pointsPerDirection;
}

double VelboDomainSweep::work() const
{
    return workOf(m_evaluator.triangles(), m_evaluator.circles(), m_points());
}

int VelboDomainSweep::threads() const
{
    return threadsFor(m_evaluator.triangles(), m_evaluator.circles(), m_points());
}

void VelboDomainSweep::m_shareOut(int threads, Crew& crew) const
{
    const double directionWork = work() / m_directions;
    const double balanced = threads > 1 ? static_cast<double>(threads) * kPiecesPerThread : 1.0;
    double parts = std::max(1.0, std::ceil(directionWork / kPieceWork));
    if (m_directions < balanced) {
        parts = std::max(parts, std::ceil(balanced / m_directions));
    }
    parts = std::min(parts, static_cast<double>(m_pointsPerDirection));
    if (parts > 1.0) {
        crew.partsPerDirection = static_cast<std::size_t>(parts);
        crew.pieces = crew.partsPerDirection * static_cast<std::size_t>(m_directions);
        return;
    }
    const double wanted = std::min(std::max(std::ceil(work() / kPieceWork), balanced), double(m_directions));
    crew.directionsPerPiece = static_cast<std::size_t>(std::ceil(m_directions / wanted));
    crew.pieces = (static_cast<std::size_t>(m_directions) + crew.directionsPerPiece - 1) / crew.directionsPerPiece;
}

bool VelboDomainSweep::m_stopAsked(Crew& crew)
{
    if (m_interrupted || !m_interruptCheck || !*m_interruptCheck || m_checkFailure) {
        return m_interrupted || m_checkFailure != nullptr;
    }
    try {
        m_interrupted = (*m_interruptCheck)();
    } catch (...) {
        m_checkFailure = std::current_exception();
    }
    if (m_interrupted || m_checkFailure) {
        crew.failed.store(true);
        return true;
    }
    return false;
}

bool VelboDomainSweep::run(int threads, const std::function<void()>& meanwhile,
                           const std::function<bool()>& interrupted)
{
    if (!m_sound || m_crew) {
        return false;
    }
    m_interruptCheck = &interrupted;
    const std::size_t total = static_cast<std::size_t>(m_points());
    const int count = static_cast<int>(std::max(1LL, std::min(static_cast<long long>(threads), m_points())));
    m_crew.reset(new Crew());
    Crew& crew = *m_crew;

    m_evaluator.readGeometry(m_model);
    m_shareOut(count, crew);
    // Made on this thread, so that the forces' live-instance counter only
    // changes here, and so are the workers' buffers: a worker thread
    // allocates the triples of its points and nothing else.
    crew.forces = std::vector<Crew::Forces>(static_cast<std::size_t>(count));
    crew.workers.reserve(static_cast<std::size_t>(count));
    for (int w = 0; w < count; ++w) {
        crew.workers.emplace_back(
            new Worker(m_evaluator, crew.forces[static_cast<std::size_t>(w)].forces, m_ratioDivision));
    }
    m_made.assign(total, nullptr);
    if (!m_setDomain(*crew.workers.front())) {
        crew.failed.store(true);
        m_interruptCheck = nullptr;
        return false;
    }

    {
        const std::lock_guard<std::mutex> lock(crew.mutex);
        try {
            crew.threads.reserve(static_cast<std::size_t>(count - 1));
            for (int w = 1; w < count; ++w) {
                ++crew.working;
                try {
                    crew.threads.emplace_back([this, &crew, w] {
                        {
                            // Once every thread is started: the pieces are
                            // shared out among those that are.
                            const std::lock_guard<std::mutex> started(crew.mutex);
                        }
                        m_work(w, crew);
                        // The last touch of the crew by this thread.
                        const std::lock_guard<std::mutex> done(crew.mutex);
                        if (--crew.working == 0) {
                            crew.finished.notify_all();
                        }
                    });
                } catch (...) {
                    --crew.working;
                    throw;
                }
            }
        } catch (const std::exception&) {
            // Fewer threads than asked: the work is shared among those that
            // started.
        }
        // The first pieces go one to each thread.
        crew.nextPiece.store(crew.threads.size() + 1);
    }

    // What throws here stops the others, and leaves once they are done.
    std::exception_ptr failure;
    try {
        if (meanwhile && !m_stopAsked(crew)) {
            meanwhile();
        }
    } catch (...) {
        failure = std::current_exception();
        crew.failed.store(true);
    }
    m_work(0, crew);
    // The workers end their pieces; the check, when there is one, is asked
    // meanwhile, every few milliseconds, without the lock.
    {
        constexpr std::chrono::milliseconds kWaitBetweenChecks(10);
        std::unique_lock<std::mutex> lock(crew.mutex);
        const auto done = [&crew] { return crew.working == 0; };
        while (!crew.finished.wait_for(lock, kWaitBetweenChecks, done)) {
            lock.unlock();
            m_stopAsked(crew);
            lock.lock();
        }
    }
    // The triples the workers made are live from here on, whatever comes:
    // the sweep frees them when it goes unless they are handed out.
    unsigned int made = 0;
    for (const std::unique_ptr<Worker>& worker : crew.workers) {
        made += worker->made;
        m_threadsMakingPoints += worker->pieces > 0;
    }
    VelboSectionForces::countMade(made);
    m_interruptCheck = nullptr;
    if (failure) {
        std::rethrow_exception(failure);
    }
    if (m_checkFailure) {
        std::rethrow_exception(m_checkFailure);
    }
    if (crew.outOfMemory.load()) {
        throw std::bad_alloc();
    }
    return !crew.failed.load();
}

void VelboDomainSweep::m_work(int w, Crew& crew)
{
    Worker& worker = *crew.workers[static_cast<std::size_t>(w)];
    const std::size_t perDirection = static_cast<std::size_t>(m_pointsPerDirection);
    const auto stop = [&] { return crew.failed.load(std::memory_order_relaxed) || (w == 0 && m_stopAsked(crew)); };
    try {
        for (std::size_t p = static_cast<std::size_t>(w); !stop();
             p = crew.nextPiece.fetch_add(1, std::memory_order_relaxed)) {
            if (p >= crew.pieces) {
                return;
            }
            std::size_t first = 0;
            std::size_t last = 0;
            if (crew.partsPerDirection > 1) {
                const std::size_t direction = p / crew.partsPerDirection;
                const std::size_t part = p % crew.partsPerDirection;
                first = direction * perDirection + part * perDirection / crew.partsPerDirection;
                last = direction * perDirection + (part + 1) * perDirection / crew.partsPerDirection;
            } else {
                first = p * crew.directionsPerPiece * perDirection;
                last = std::min(m_made.size(), first + crew.directionsPerPiece * perDirection);
            }
            if (!m_piece(first, last, worker, crew)) {
                crew.failed.store(true);
                return;
            }
            ++worker.pieces;
        }
    } catch (...) {
        // Nothing leaves a thread: the caller takes the model path, where
        // the same failure shows as it always has.
        crew.failed.store(true);
    }
}

bool VelboDomainSweep::m_setDomain(Worker& worker)
{
    m_domain.concreteStart = VelboDirectionCurve::concreteStartOf(m_evaluator.sliceStrains());
    m_domain.momentX = m_evaluator.momentX();
    m_domain.momentY = m_evaluator.momentY();
    const VelboStrainPath first = m_evaluator.turnTo(m_angle(0), worker.workspace);
    double tension[3];
    double compression[3];
    if (!pathOfPlanes(first) || !m_evaluator.point(first, 0.0, worker.workspace, tension) ||
        !m_evaluator.point(first, 1.0, worker.workspace, compression)) {
        return false;
    }
    m_domain.scale = VelboDirectionCurve::scaleOf(tension[0], compression[0], m_radiusOfGyration);
    return true;
}

bool VelboDomainSweep::m_turnTo(int i, Worker& worker)
{
    worker.direction = -1;
    worker.path = m_evaluator.turnTo(m_angle(i), worker.workspace);
    const VelboStrainPath& path = *worker.path;
    if (!pathOfPlanes(path)) {
        return false;
    }
    const auto pilotAt = [&](double ratio, const VelboStrainPath::PlaneRate* rates, int count,
                             VelboDirectionCurve::PilotForces& forces) {
        // setDefRatio refuses a ratio outside [0, 1] and keeps the one
        // before: such a direction is left to the model path.
        return ratio >= 0.0 && ratio <= 1.0 && m_evaluator.pilot(path, ratio, rates, count, worker.workspace, forces);
    };
    worker.ratios = VelboDirectionRatios::ofDirection(path, m_skipBarLaw, m_ratioDivision, m_domain,
                                                      worker.workspace.bars(), worker.workspace.cosine(),
                                                      worker.workspace.sine(), worker.bars, worker.curve, pilotAt);
    if (!worker.ratios) {
        return false;
    }
    worker.direction = i;
    return true;
}

bool VelboDomainSweep::m_piece(std::size_t first, std::size_t last, Worker& worker, Crew& crew)
{
    const std::size_t perDirection = static_cast<std::size_t>(m_pointsPerDirection);
    // A thread keeps the curve of the direction it is turned to, its own:
    // a piece that goes on with that direction (the next part of it, on one
    // thread) needs no pilot again, and the ratios do not depend on which
    // points were asked for before.
    // The ratios of the next few points of the direction, worked out
    // together: apart from the points' planes, their roots and quotients
    // overlap.
    constexpr std::size_t kAhead = 32;
    double ratios[kAhead];
    std::size_t ahead = 0;
    std::size_t aheadFrom = first;
    for (std::size_t k = first; k < last; ++k) {
        const int i = static_cast<int>(k / perDirection);
        const int j = static_cast<int>(k % perDirection);
        if (i != worker.direction) {
            if (!m_turnTo(i, worker)) {
                return false;
            }
            ahead = 0;
        }
        if (k >= aheadFrom + ahead) {
            aheadFrom = k;
            ahead = std::min({kAhead, last - k, perDirection - static_cast<std::size_t>(j)});
            for (std::size_t a = 0; a < ahead; ++a) {
                ratios[a] = worker.ratios->ratio(j + static_cast<int>(a));
            }
        }
        double point[3];
        const double ratio = ratios[k - aheadFrom];
        // The ends of a direction whose curve was taken are its pilot's.
        const bool end = (j == 0 || j + 1 == m_pointsPerDirection) && worker.ratios->innerPoints() &&
                         worker.curve.endForces(ratio, point);
        if (!end && !m_evaluator.point(*worker.path, ratio, worker.workspace, point)) {
            return false;
        }
        // Without throwing: an exception would need memory of this thread's
        // own, which may be what ran out.
        VelboSectionForces* triple =
            new (std::nothrow) VelboSectionForces(point[0], point[1], point[2], VelboSectionForces::Uncounted{});
        if (!triple) {
            crew.outOfMemory.store(true);
            return false;
        }
        m_made[k] = triple;
        ++worker.made;
    }
    return true;
}

VelboInteractionPoints* VelboDomainSweep::releasePoints()
{
    if (!m_crew || m_crew->failed.load() || m_made.size() != static_cast<std::size_t>(m_points())) {
        return nullptr;
    }
    // The list goes to the set once the set is made: when making it fails,
    // the triples are still the sweep's, which frees them.
    return new VelboInteractionPoints(std::move(m_made), static_cast<unsigned int>(m_pointsPerDirection));
}
