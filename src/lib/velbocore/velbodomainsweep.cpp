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
#include <mutex>
#include <new>
#include <optional>
#include <thread>

#include "velbocore/velbodirectionratios.h"
#include "velbocore/velbointeractionpoints.h"
#include "velbocore/velbosectionforces.h"
#include "velbocore/velbosectionmodel.h"

// What one thread works with: its workspace, the turns of the bars of the
// direction whose pilot it takes, and the direction it is turned to with
// that direction's ratios; cache lines of its own.
class alignas(64) VelboDomainSweep::Worker {
public:
    Worker(const VelboDomainEvaluator& evaluator, VelboSectionForces& forces, int ratioDivision)
        : workspace(evaluator, forces),
          turns(evaluator.barLimits(), static_cast<std::size_t>(evaluator.circles()),
                VelboDirectionCurve::turns(ratioDivision), evaluator.sliceStrains())
    {
    }

    VelboDomainEvaluator::Workspace workspace;
    VelboCurveTurns turns;
    // The direction whose points the workspace is turned to, -1 before the first.
    int direction = -1;
    std::optional<VelboStrainPath> path;
    std::optional<VelboDirectionRatios> ratios;
    // Whether this thread came to the measure of the curves.
    bool measured = false;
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

    // The pieces: slots [pieceSize * p, pieceSize * (p + 1)), the last one shorter.
    std::size_t pieceSize = 1;
    std::size_t pieces = 0;
    std::vector<Forces> forces;
    std::vector<std::unique_ptr<Worker>> workers;
    alignas(64) std::atomic<int> nextDirection{0};
    alignas(64) std::atomic<std::size_t> nextPiece{0};
    std::atomic<bool> failed{false};
    std::atomic<bool> outOfMemory{false};
    alignas(64) std::mutex mutex;
    // The threads that take part, known once every worker is started; until
    // then no thread passes the measure.
    int taking = INT_MAX;
    int measuring = 0;
    bool measured = false;
    std::condition_variable curvesMeasured;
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
// Waits on the calling thread until `ready`, asking the interruption check
// every few milliseconds meanwhile, without the lock.
template <typename Ready>
void waitAsking(std::unique_lock<std::mutex>& lock, std::condition_variable& condition, Ready ready,
                const std::function<bool()>& stopAsked)
{
    constexpr std::chrono::milliseconds kWaitBetweenChecks(10);
    while (!condition.wait_for(lock, kWaitBetweenChecks, ready)) {
        lock.unlock();
        stopAsked();
        lock.lock();
    }
}

// A direction whose strain planes the evaluator can make: a span that is
// positive, under a path of finite length.
bool pathOfPlanes(const VelboStrainPath& path)
{
    return VelboStrainPath::span(path.ranges()) == VelboStrainPath::SPAN_POSITIVE && std::isfinite(path.length());
}
}  // namespace

VelboDomainSweep::VelboDomainSweep(VelboSectionModel& model, const VelboStrainPath::Limits& limits,
                                   const VelboCostitutiveLaw& sliceLaw, const VelboNode2D& momentPoint,
                                   const VelboBilinear* skipBarLaw, int degreeDivision, int ratioDivision)
    : m_model(model),
      m_evaluator(model, limits, sliceLaw, momentPoint),
      m_skipBarLaw(skipBarLaw),
      m_degreeDivision(degreeDivision),
      m_ratioDivision(ratioDivision),
      m_pointsPerDirection(skipBarLaw ? ratioDivision + 2 : ratioDivision + 1),
      m_directions(4 * degreeDivision + 1),
      m_sound(degreeDivision >= 1 && ratioDivision >= 1 && m_evaluator.sound()),
      m_interrupted(false),
      m_threadsMakingPoints(0)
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

bool VelboDomainSweep::run(int threads, const std::function<void()>& meanwhile,
                           const std::function<bool()>& interrupted)
{
    if (!m_sound || m_crew) {
        return false;
    }
    const std::size_t total = static_cast<std::size_t>(m_points());
    const int count = static_cast<int>(std::max(1LL, std::min(static_cast<long long>(threads), m_points())));
    m_crew.reset(new Crew());
    Crew& crew = *m_crew;

    m_evaluator.readGeometry(m_model);

    // Pieces of equal size: of about ten milliseconds of work at most, so
    // that the calling thread asks the interruption check often enough, and
    // with more than one thread a few a thread, so that the threads finish
    // together.
    constexpr double kPieceWork = 1 << 20;
    constexpr double kPiecesPerThread = 8;
    const double wanted = std::max(std::ceil(work() / kPieceWork), count > 1 ? count * kPiecesPerThread : 1.0);
    const std::size_t pieces = static_cast<std::size_t>(std::min(wanted, static_cast<double>(total)));
    crew.pieceSize = (total + pieces - 1) / pieces;
    crew.pieces = (total + crew.pieceSize - 1) / crew.pieceSize;
    // Made on this thread, so that the forces' live-instance counter only
    // changes here, and so are the curves' rooms: a worker thread allocates
    // the triples of its points and nothing else.
    crew.forces = std::vector<Crew::Forces>(static_cast<std::size_t>(count));
    crew.workers.reserve(static_cast<std::size_t>(count));
    for (int w = 0; w < count; ++w) {
        crew.workers.emplace_back(
            new Worker(m_evaluator, crew.forces[static_cast<std::size_t>(w)].forces, m_ratioDivision));
    }
    // Directions of one step have no point between their ends.
    if (m_ratioDivision >= 2 || m_skipBarLaw) {
        m_curves.reserve(static_cast<std::size_t>(m_directions));
        for (int i = 0; i < m_directions; ++i) {
            m_curves.emplace_back(m_ratioDivision);
        }
    }
    m_made.assign(total, nullptr);

    // Asked on this thread only; once it says stop, the workers stop too.
    const std::function<bool()> stopAsked = [this, &crew, &interrupted] {
        if (!m_interrupted && interrupted && interrupted()) {
            m_interrupted = true;
            crew.failed.store(true);
        }
        return m_interrupted;
    };

    {
        // No thread passes the measure before every worker is started.
        const std::lock_guard<std::mutex> lock(crew.mutex);
        try {
            crew.threads.reserve(static_cast<std::size_t>(count - 1));
            for (int w = 1; w < count; ++w) {
                ++crew.working;
                try {
                    crew.threads.emplace_back([this, &crew, &stopAsked, w] {
                        m_work(w, crew, stopAsked);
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
        const int taking = static_cast<int>(crew.threads.size()) + 1;
        crew.taking = taking;
        // The first pieces go one to each thread.
        crew.nextPiece.store(static_cast<std::size_t>(taking));
    }

    // What throws here stops the others, whom this thread still meets at the
    // measure, and leaves once they are done.
    std::exception_ptr failure;
    try {
        if (meanwhile && !stopAsked()) {
            meanwhile();
        }
    } catch (...) {
        failure = std::current_exception();
        crew.failed.store(true);
    }
    m_work(0, crew, stopAsked);
    // The workers end their pieces; the check, when there is one, is asked
    // meanwhile.
    const auto done = [&crew] { return crew.working == 0; };
    std::unique_lock<std::mutex> lock(crew.mutex);
    if (interrupted && !m_interrupted) {
        waitAsking(lock, crew.finished, done, stopAsked);
    } else {
        crew.finished.wait(lock, done);
    }
    // The triples the workers made are live from here on, whatever comes.
    unsigned int made = 0;
    for (const std::unique_ptr<Worker>& worker : crew.workers) {
        made += worker->made;
        m_threadsMakingPoints += worker->pieces > 0;
    }
    VelboSectionForces::countMade(made);
    if (failure) {
        std::rethrow_exception(failure);
    }
    if (crew.outOfMemory.load()) {
        throw std::bad_alloc();
    }
    return !crew.failed.load();
}

void VelboDomainSweep::m_work(int w, Crew& crew, const std::function<bool()>& stopAsked)
{
    Worker& worker = *crew.workers[static_cast<std::size_t>(w)];
    const auto stop = [&] { return crew.failed.load(std::memory_order_relaxed) || (w == 0 && stopAsked()); };
    try {
        if (!m_curves.empty()) {
            while (!stop()) {
                const int i = crew.nextDirection.fetch_add(1, std::memory_order_relaxed);
                if (i >= m_directions) {
                    break;
                }
                if (!m_pilot(i, worker)) {
                    crew.failed.store(true);
                }
            }
        }
        if (!m_measureTogether(w, crew, stopAsked)) {
            return;
        }
        for (std::size_t p = static_cast<std::size_t>(w); !stop();
             p = crew.nextPiece.fetch_add(1, std::memory_order_relaxed)) {
            if (p >= crew.pieces) {
                return;
            }
            const std::size_t first = p * crew.pieceSize;
            if (!m_piece(first, std::min(m_made.size(), first + crew.pieceSize), worker)) {
                crew.failed.store(true);
                return;
            }
            ++worker.pieces;
        }
    } catch (const std::bad_alloc&) {
        crew.outOfMemory.store(true);
        crew.failed.store(true);
    } catch (...) {
        // Nothing else leaves a thread: the caller takes the model path,
        // where the same failure shows as it always has.
        crew.failed.store(true);
    }
    // A thread that stops before the measure still comes to it, so that
    // the others do not wait for it.
    if (!worker.measured) {
        m_measureTogether(w, crew, stopAsked);
    }
}

bool VelboDomainSweep::m_pilot(int i, Worker& worker)
{
    const double angle = m_angle(i);
    // The workspace leaves the direction of its points.
    worker.direction = -1;
    const VelboStrainPath path = m_evaluator.turnTo(angle, worker.workspace);
    if (!pathOfPlanes(path)) {
        return false;
    }
    if (!VelboDirectionRatios(path, m_skipBarLaw, m_ratioDivision).innerPoints()) {
        return true;
    }
    worker.turns.find(path, worker.workspace.bars());
    const auto pointAt = [&](double ratio, double* forces) {
        // setDefRatio refuses a ratio outside [0, 1] and keeps the one
        // before: such a direction is left to the model path.
        return ratio >= 0.0 && ratio <= 1.0 && m_evaluator.point(path, ratio, worker.workspace, forces);
    };
    return m_curves[static_cast<std::size_t>(i)].take(path, worker.turns.positions(), pointAt);
}

bool VelboDomainSweep::m_measureTogether(int w, Crew& crew, const std::function<bool()>& stopAsked)
{
    Worker& worker = *crew.workers[static_cast<std::size_t>(w)];
    worker.measured = true;
    std::unique_lock<std::mutex> lock(crew.mutex);
    if (++crew.measuring == crew.taking) {
        if (!crew.failed.load()) {
            // The same scale for every curve, whichever thread comes last.
            VelboDirectionCurve::measureTogether(m_curves);
        }
        crew.measured = true;
        crew.curvesMeasured.notify_all();
    } else if (w == 0) {
        waitAsking(lock, crew.curvesMeasured, [&crew] { return crew.measured; }, stopAsked);
    } else {
        crew.curvesMeasured.wait(lock, [&crew] { return crew.measured; });
    }
    return !crew.failed.load();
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

bool VelboDomainSweep::m_piece(std::size_t first, std::size_t last, Worker& worker)
{
    const std::size_t perDirection = static_cast<std::size_t>(m_pointsPerDirection);
    for (std::size_t k = first; k < last; ++k) {
        const int i = static_cast<int>(k / perDirection);
        const int j = static_cast<int>(k % perDirection);
        if (i != worker.direction) {
            // Turned to the direction, with its ratios on its measured curve.
            worker.direction = -1;
            worker.path = m_evaluator.turnTo(m_angle(i), worker.workspace);
            if (!pathOfPlanes(*worker.path)) {
                return false;
            }
            worker.ratios.emplace(*worker.path, m_skipBarLaw, m_ratioDivision,
                                  m_curves.empty() ? nullptr : &m_curves[static_cast<std::size_t>(i)]);
            worker.direction = i;
        }
        double point[3];
        const double ratio = worker.ratios->ratio(j);
        const bool end = (j == 0 || j + 1 == m_pointsPerDirection) && !m_curves.empty()
                         && m_curves[static_cast<std::size_t>(i)].endForces(ratio, point);
        if (!end && !m_evaluator.point(*worker.path, ratio, worker.workspace, point)) {
            return false;
        }
        m_made[k] = new VelboSectionForces(point[0], point[1], point[2], VelboSectionForces::Uncounted{});
        ++worker.made;
    }
    return true;
}
