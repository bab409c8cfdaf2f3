// Domain builds that give false: refused, failed part-way or interrupted,
// and builds whose interruption check throws. Each leaves the model (nodes,
// meshes and their reset flag), its domain and the live-instance counters
// exactly as they were before the call.
//
// This executable watches the allocations of the points' triples (malloc
// replaced, or under a sanitizer its allocation hook), so that a test can
// hold the worker threads part-way through a piece.

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "domain_sections.h"
#include "live_counts.h"
#include "model_state.h"
#include "section_fixture.h"
#include "stream_capture.h"
#include "threads_setting.h"
#include "velbocore/velbodirectioncurve.h"
#include "velbocore/velbointeractionpoints.h"
#include "velbocore/velbomodeler.h"
#include "velbocore/velbontc2008lb.h"
#include "velbocore/velbosecdeformrc.h"
#include "velbocore/velbosectionforces.h"
#include "velbocore/velbostrainpath.h"

namespace {

const std::string kBuildStart = "VelboModeler::buildDomain(): start\n";
const std::string kBuildDeformator = "VelboModeler::buildDomain(): ... build deformator\n";
const std::string kBuildFalse = "VelboModeler::buildDomain(): end. Return false !!! \n";
const std::string kInterrupted = "ERR: Cannot build domain: interrupted\n";

// A 300 x 500 rectangle (two triangles on nodes 1 to 4) with four bars of
// radius 10 at 40 from each side (circles 1 to 4 on nodes 11 to 14), as
// model 1.
void addRectangle(VelboModeler& modeler)
{
    ASSERT_TRUE(modeler.addSection(1));
    ASSERT_TRUE(domain_sections::concreteRectangle(modeler));
    ASSERT_TRUE(modeler.addNode(11, 40.0, 40.0));
    ASSERT_TRUE(modeler.addNode(12, 260.0, 40.0));
    ASSERT_TRUE(modeler.addNode(13, 260.0, 460.0));
    ASSERT_TRUE(modeler.addNode(14, 40.0, 460.0));
    for (int i = 1; i <= 4; ++i) ASSERT_TRUE(modeler.addCircle(i, 10 + i, 10.0));
}

// What the model holds when the build is called: an earlier domain or none,
// its meshes as they are or sliced (so that only a successful build could
// reset them).
struct Before {
    const char* name;
    bool earlierDomain;
    bool slicedMeshes;
};
const Before kBefore[] = {
    {"new model", false, false},
    {"sliced meshes", false, true},
    {"earlier domain", true, false},
    {"earlier domain and sliced meshes", true, true},
};

void prepare(VelboModeler& modeler, const Before& before, const std::function<void(VelboModeler&)>& spoil)
{
    addRectangle(modeler);
    if (before.earlierDomain) {
        ASSERT_TRUE(modeler.buildDomain(1, 2, false));
    }
    spoil(modeler);
    if (before.slicedMeshes) {
        ASSERT_TRUE(modeler.meshMake());
        ASSERT_TRUE(modeler.meshesSliceAtYrays({100.0, 250.0, 320.0}));
    }
}

// After a build that gave false: whether meshReset still finds the meshes
// sliced, as it did before the call.
void expectResetFlagKept(VelboModeler& modeler, const Before& before)
{
    EXPECT_EQ(modeler.meshReset(), before.slicedMeshes);
}

}  // namespace

// ---------------------------------------------------------------------------
// Builds that fail

TEST(VelboModelerDomainFailure, AFailedBuildLeavesEverythingAsItWas)
{
    struct Case {
        const char* name;
        std::function<void(VelboModeler&)> spoil;
        int degreeDivision, ratioDivision;
        std::string err;
        bool deformatorMade;
    };
    const Case cases[] = {
        // Collinear nodes: the concrete has no barycentre to turn about.
        {"concrete of no area",
         [](VelboModeler& m) {
             for (int id = 1; id <= 4; ++id) m.setNodeY(id, 100.0);
         },
         1, 2, "ERR: Cannot build domain of a model whose concrete has no area\n", false},
        {"concrete on one point",
         [](VelboModeler& m) {
             for (int id = 1; id <= 4; ++id) {
                 m.setNodeX(id, 7.0);
                 m.setNodeY(id, 7.0);
             }
         },
         1, 2, "ERR: Cannot build domain of a model whose concrete has no area\n", false},
        // The bar's area overflows: the first point is not finite.
        {"a point not finite", [](VelboModeler& m) { m.setCircleRadius(2, 1e160); }, 1, 2,
         "VelboSecDeformRC::interactionSurface-ERR: forces not finite at 0 degrees, ratio 0 !!!\n", true},
        // Every bar on the corner (300, 500): turned by 180 degrees it is the
        // top of the concrete, found after four directions.
        {"a zero span part-way",
         [](VelboModeler& m) {
             for (int id = 11; id <= 14; ++id) {
                 m.setNodeX(id, 300.0);
                 m.setNodeY(id, 500.0);
             }
         },
         2, 5,
         "VelboSecDeformRC::interactionSurface-ERR: strain span of zero height at 180 degrees: the lowest bar "
         "lies on the top edge of the concrete !!!\n",
         true},
    };
    for (const Case& c : cases) {
        for (const Before& before : kBefore) {
            for (const char* threads : {"1", "4"}) {
                SCOPED_TRACE(std::string(c.name) + ", " + before.name + ", threads " + threads);
                const ThreadsSetting setting(threads);
                StreamCapture capture;
                VelboModeler modeler;
                prepare(modeler, before, c.spoil);
                const ModelState expected = ModelState::of(modeler);
                capture.clear();

                EXPECT_FALSE(modeler.buildDomain(c.degreeDivision, c.ratioDivision, true));
                EXPECT_EQ(capture.err(), c.err);
                EXPECT_EQ(capture.log(), c.deformatorMade ? kBuildStart + kBuildDeformator + kBuildFalse : kBuildStart);
                EXPECT_EQ(firstDifference(ModelState::of(modeler), expected), "");
                expectResetFlagKept(modeler, before);
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Builds that are interrupted

namespace {

// An interruption check that says stop at its n-th question (never when n
// is 0), and notes whether it was asked on another thread than its maker's.
struct CountingCheck {
    explicit CountingCheck(int stopAt) : stopAt(stopAt), caller(std::this_thread::get_id()) {}
    std::function<bool()> function()
    {
        return [this] {
            ++asked;
            if (std::this_thread::get_id() != caller) ++askedElsewhere;
            return asked == stopAt;
        };
    }
    int stopAt;
    std::thread::id caller;
    int asked = 0;
    int askedElsewhere = 0;
};

// 5 directions of 20001 points, made in pieces of work: a question before
// the model is left as the last point leaves it, then one before each piece
// the calling thread takes and one after its last, and more while it waits
// for the others (five on one thread, in three pieces).
constexpr int kDegreeDivision = 1;
constexpr int kRatioDivision = 20000;

}  // namespace

TEST(VelboModelerDomainFailure, AnInterruptedBuildLeavesEverythingAsItWas)
{
    const Before& before = kBefore[3];  // an earlier domain and sliced meshes
    // Stopped before the first point, while the triples are made, and
    // later: among the pieces of work or before the points are handed over.
    for (const int stopAt : {1, 2, 4}) {
        for (const char* threads : {"1", "4"}) {
            SCOPED_TRACE("stop at question " + std::to_string(stopAt) + ", threads " + threads);
            const ThreadsSetting setting(threads);
            StreamCapture capture;
            VelboModeler modeler;
            prepare(modeler, before, [](VelboModeler&) {});
            const ModelState expected = ModelState::of(modeler);
            CountingCheck check(stopAt);
            modeler.setInterruptCheck(check.function());
            capture.clear();

            EXPECT_FALSE(modeler.buildDomain(kDegreeDivision, kRatioDivision, true));
            EXPECT_EQ(capture.err(), kInterrupted);
            EXPECT_EQ(capture.log(), kBuildStart + kBuildDeformator + kBuildFalse);
            // Not asked again once it said stop, and never off this thread.
            EXPECT_EQ(check.asked, stopAt);
            EXPECT_EQ(check.askedElsewhere, 0);
            modeler.setInterruptCheck(nullptr);
            EXPECT_EQ(firstDifference(ModelState::of(modeler), expected), "");
            expectResetFlagKept(modeler, before);
        }
    }
}

TEST(VelboModelerDomainFailure, ABuildNotInterruptedGivesTheSamePointsAndEndState)
{
    // 20005 points: a question before the model is left as the last point
    // leaves it, one before each piece of work and one after the last.
    constexpr int ratioDivision = 4000;
    StreamCapture capture;
    VelboModeler plain;
    addRectangle(plain);
    {
        const ThreadsSetting serial("1");
        ASSERT_TRUE(plain.buildDomain(kDegreeDivision, ratioDivision, false));
    }
    const ModelState expected = ModelState::of(plain);
    for (const char* threads : {"1", "4"}) {
        SCOPED_TRACE(std::string("threads ") + threads);
        const ThreadsSetting setting(threads);
        VelboModeler checked;
        addRectangle(checked);
        CountingCheck check(0);
        checked.setInterruptCheck(check.function());
        ASSERT_TRUE(checked.buildDomain(kDegreeDivision, ratioDivision, false));
        EXPECT_GE(check.asked, 3);
        EXPECT_EQ(check.askedElsewhere, 0);
        ModelState actual = ModelState::of(checked);
        // The counters also hold the other modeller's objects.
        actual.counts = expected.counts;
        EXPECT_EQ(firstDifference(actual, expected), "");
    }
}

// ---------------------------------------------------------------------------
// The model path

namespace {

// What a check throws in these tests: of no standard type, so that only a
// catch of everything could stop it on its way out.
struct CheckFailure {
    int question;
};

// An interruption check that stops the build at its n-th question, by
// saying so or by throwing CheckFailure, and counts every question.
struct StoppingCheck {
    StoppingCheck(int stopAt, bool throws) : stopAt(stopAt), throws(throws) {}
    std::function<bool()> function()
    {
        return [this] {
            ++asked;
            if (asked != stopAt) return false;
            if (throws) throw CheckFailure{asked};
            return true;
        };
    }
    int stopAt;
    bool throws;
    int asked = 0;
};

// The rectangle of addRectangle with one bar, of radius 10 at (40, 460),
// listed twice (so counted twice): the sweep leaves it to the model path.
void barListedTwice(SectionFixture& s)
{
    const VelboCostitutiveLaw* concrete = s.own(VelboNTC2008LB().buildLaw(VelboNTC2008LB::CONCRETE_C2025_PARABOLA));
    const VelboCostitutiveLaw* steel = s.own(VelboNTC2008LB().buildLaw(VelboNTC2008LB::STEEL_B450C_BILINEAR));
    s.rectangle(0, 0, 300, 500, concrete);
    s.model->sectionAddElement(s.bar(40, 460, 10, steel));
}

// 9 directions of 5 points.
constexpr int kPathDegrees = 2;
constexpr int kPathRatios = 4;
constexpr int kPathDirections = 4 * kPathDegrees + 1;
constexpr int kPathPoints = kPathDirections * (kPathRatios + 1);

}  // namespace

// The model path asks the check before every plane it makes: the uniform
// states of the first direction, the pilot of every direction's curve and
// every point. Said stop, it gives null at once; thrown, what the check
// threw leaves the build. Either way the check is not asked again and
// nothing the build made stays.
TEST(VelboModelerDomainFailure, TheModelPathStopsWhenAsked)
{
    const Counts before = Counts::now();
    StreamCapture capture;

    // A whole build: one question for each plane.
    int questions = 0;
    {
        SectionFixture s;
        barListedTwice(s);
        VelboSecDeformRC d(s.model.get());
        StoppingCheck never(0, false);
        d.setInterruptCheck(never.function());
        const std::unique_ptr<VelboInteractionPoints> points(
            d.interactionSurface(kPathDegrees, kPathRatios, VelboSecDeformRC::ISO_UNIFORM));
        ASSERT_NE(points, nullptr);
        EXPECT_EQ(points->interactionPointsSize(), kPathPoints);
        questions = never.asked;
    }
    // The planes before the points, as directionCurves takes them on the
    // model path: the two uniform states, then each direction's pilot, of
    // pilotPlanes planes but for the stages the concrete starts to carry
    // stress outside of.
    int curveQuestions = 0;
    {
        SectionFixture s;
        barListedTwice(s);
        VelboSecDeformRC d(s.model.get());
        StoppingCheck never(0, false);
        d.setInterruptCheck(never.function());
        EXPECT_EQ(d.directionCurves(nullptr, kPathDegrees, kPathRatios).size(), std::size_t{kPathDirections});
        curveQuestions = never.asked;
    }
    const int pilot = VelboDirectionCurve::pilotPlanes(kPathRatios);
    EXPECT_LE(curveQuestions, 2 + kPathDirections * pilot);
    EXPECT_GE(curveQuestions, 2 + kPathDirections * (pilot - VelboStrainPath::kStages));
    EXPECT_EQ(questions, curveQuestions + kPathPoints);
    EXPECT_EQ(capture.err(), "");

    // Stopped at the first uniform state, the second, the first pilot plane,
    // the last pilot plane, the first point and the last one.
    for (const int stopAt : {1, 2, 3, curveQuestions, curveQuestions + 1, questions}) {
        for (const bool throws : {false, true}) {
            SCOPED_TRACE("stop at question " + std::to_string(stopAt) + (throws ? ", thrown" : ", said"));
            capture.clear();
            {
                SectionFixture s;
                barListedTwice(s);
                VelboSecDeformRC d(s.model.get());
                StoppingCheck check(stopAt, throws);
                d.setInterruptCheck(check.function());
                if (throws) {
                    EXPECT_THROW(d.interactionSurface(kPathDegrees, kPathRatios, VelboSecDeformRC::ISO_UNIFORM),
                                 CheckFailure);
                } else {
                    const std::unique_ptr<VelboInteractionPoints> points(
                        d.interactionSurface(kPathDegrees, kPathRatios, VelboSecDeformRC::ISO_UNIFORM));
                    EXPECT_EQ(points, nullptr);
                }
                EXPECT_EQ(check.asked, stopAt);
            }
            EXPECT_EQ(capture.err(), "");
            EXPECT_EQ(Counts::now(), before);
        }
    }
}

// ---------------------------------------------------------------------------
// Builds whose check throws

namespace {

// The allocations of a triple's size, while a test watches: those of the
// thread that runs the test are counted (its points' triples among them);
// on any other thread they wait while the gate is shut, so that each worker
// stays at the triple of its first point, part-way through its first
// piece, for as long as the test wants.
namespace triples {

// Far longer than any build here: a gate still shut by then opens, and the
// test fails instead of hanging.
constexpr std::chrono::seconds kGateLimit(120);

std::atomic<bool> g_watching{false};
pthread_t g_caller;
std::atomic<long> g_callerTriples{0};
std::mutex g_mutex;
std::condition_variable g_changed;
bool g_shut = false;
int g_held = 0;
bool g_timedOut = false;

void seen(std::size_t size)
{
    if (size != sizeof(VelboSectionForces) || !g_watching.load(std::memory_order_acquire)) return;
    if (pthread_equal(pthread_self(), g_caller)) {
        g_callerTriples.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    std::unique_lock<std::mutex> lock(g_mutex);
    if (!g_shut) return;
    ++g_held;
    g_changed.notify_all();
    if (!g_changed.wait_for(lock, kGateLimit, [] { return !g_shut; })) {
        g_timedOut = true;
        g_shut = false;
        g_changed.notify_all();
    }
    --g_held;
}

// The allocations of a triple's size on the test's thread so far.
long callerTriples() { return g_callerTriples.load(std::memory_order_relaxed); }

// Waits until `workers` threads wait at the gate, or it is open; the
// threads that wait there.
int waitForHeld(int workers)
{
    std::unique_lock<std::mutex> lock(g_mutex);
    if (!g_changed.wait_for(lock, kGateLimit, [workers] { return g_held >= workers || !g_shut; })) {
        g_timedOut = true;
    }
    return g_held;
}

void open()
{
    const std::lock_guard<std::mutex> lock(g_mutex);
    g_shut = false;
    g_changed.notify_all();
}

// Watches the triples for its lifetime, the gate shut from the start.
class Gate {
public:
    Gate()
    {
        {
            const std::lock_guard<std::mutex> lock(g_mutex);
            g_shut = true;
            g_timedOut = false;
        }
        g_caller = pthread_self();
        g_callerTriples = 0;
        g_watching.store(true, std::memory_order_release);
    }
    ~Gate()
    {
        open();
        g_watching.store(false, std::memory_order_release);
    }
    Gate(const Gate&) = delete;
    Gate& operator=(const Gate&) = delete;

    bool timedOut() const
    {
        const std::lock_guard<std::mutex> lock(g_mutex);
        return g_timedOut;
    }
};

}  // namespace triples
}  // namespace

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                                         void (*free_hook)(const volatile void*));
namespace {
void onMalloc(const volatile void*, std::size_t size) { triples::seen(size); }
void onFree(const volatile void*) {}
const bool kHooked = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree) != 0;
}  // namespace
#else
extern "C" void* __libc_malloc(std::size_t size);
extern "C" void* malloc(std::size_t size)
{
    triples::seen(size);
    return __libc_malloc(size);
}
namespace {
const bool kHooked = true;
}  // namespace
#endif

namespace {

// An interruption check that throws CheckFailure at its n-th question, at
// every question, or at the first question of the calling thread's wait for
// the workers: the first from the third on (the first two come before the
// calling thread makes any point) with no triple made on the calling thread
// since the one before. It throws once every worker waits at the gate
// part-way through its first piece, and opens the gate as it throws. It
// counts its questions, those after it threw and those asked on another
// thread.
class ThrowingCheck {
public:
    enum class When { AtQuestion, Always, InTheWait };

    ThrowingCheck(When when, int question, int workers)
        : m_when(when), m_question(question), m_workers(workers), m_caller(std::this_thread::get_id())
    {
    }
    std::function<bool()> function()
    {
        return [this] { return m_ask(); };
    }

    int asked = 0;
    int askedAfterThrow = 0;
    int askedElsewhere = 0;
    int thrownAt = 0;
    // The workers waiting at the gate when it threw.
    int heldAtThrow = 0;

private:
    bool m_ask()
    {
        ++asked;
        if (std::this_thread::get_id() != m_caller) ++askedElsewhere;
        if (thrownAt != 0) ++askedAfterThrow;
        const long made = triples::callerTriples();
        bool now = false;
        switch (m_when) {
        case When::AtQuestion:
            now = asked == m_question;
            break;
        case When::Always:
            now = true;
            break;
        case When::InTheWait:
            now = thrownAt == 0 && asked >= 3 && made == m_madeBefore;
            break;
        }
        m_madeBefore = made;
        if (!now) return false;
        if (thrownAt == 0) {
            thrownAt = asked;
            heldAtThrow = triples::waitForHeld(m_workers);
        }
        triples::open();
        throw CheckFailure{asked};
    }

    When m_when;
    int m_question;
    int m_workers;
    std::thread::id m_caller;
    long m_madeBefore = 0;
};

// 5 directions of 6001 points: two pieces on one thread, with a question
// before each and one after the last; many pieces on more threads.
constexpr int kThrowRatioDivision = 6000;

}  // namespace

// The check throws: before any point, after some, after all of them on one
// thread; with every worker part-way through a piece; on every question;
// while the calling thread waits for the workers. What it threw leaves
// buildDomain once the workers are done: nothing said, nothing built on the
// model path (the check is not asked again), the model, its earlier domain
// and every live count as they were. A build without the check then gives
// the domain a new model gives, bit for bit.
TEST(VelboModelerDomainFailure, ACheckThatThrowsLeavesTheBuildAndEverythingAsItWas)
{
    ASSERT_TRUE(kHooked);
    const Before& before = kBefore[3];  // an earlier domain and sliced meshes
    const auto nothing = [](VelboModeler&) {};

    // The domain a new model gives, and the questions of its build on one
    // thread.
    ModelState fresh;
    int lastQuestion = 0;
    {
        const ThreadsSetting serial("1");
        StreamCapture capture;
        VelboModeler modeler;
        prepare(modeler, before, nothing);
        CountingCheck check(0);
        modeler.setInterruptCheck(check.function());
        ASSERT_TRUE(modeler.buildDomain(kDegreeDivision, kThrowRatioDivision, true));
        fresh = ModelState::of(modeler);
        lastQuestion = check.asked;
    }
    // Question 3 comes after the first piece, with more to come.
    ASSERT_GE(lastQuestion, 4);

    using When = ThrowingCheck::When;
    struct Case {
        const char* threads;
        When when;
        int question;
    };
    std::vector<Case> cases;
    for (const char* threads : {"1", "2", "8"}) {
        for (const int question : {1, 2, 3, lastQuestion}) cases.push_back({threads, When::AtQuestion, question});
        cases.push_back({threads, When::Always, 1});
        if (std::string(threads) != "1") cases.push_back({threads, When::InTheWait, 0});
    }
    const char* const names[] = {"at question ", "on every question", "in the wait"};

    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("threads ") + c.threads + ", thrown " + names[static_cast<int>(c.when)] +
                     (c.when == When::AtQuestion ? std::to_string(c.question) : std::string()));
        const ThreadsSetting setting(c.threads);
        const int workers = std::stoi(c.threads) - 1;
        StreamCapture capture;
        const Counts start = Counts::now();
        {
            VelboModeler modeler;
            prepare(modeler, before, nothing);
            const ModelState expected = ModelState::of(modeler);
            ThrowingCheck check(c.when, c.question, workers);
            modeler.setInterruptCheck(check.function());
            capture.clear();
            {
                const triples::Gate gate;
                EXPECT_THROW(modeler.buildDomain(kDegreeDivision, kThrowRatioDivision, true), CheckFailure);
                EXPECT_FALSE(gate.timedOut());
            }
            switch (c.when) {
            case When::AtQuestion:
                EXPECT_EQ(check.thrownAt, c.question);
                break;
            case When::Always:
                EXPECT_EQ(check.thrownAt, 1);
                break;
            case When::InTheWait:
                EXPECT_GE(check.thrownAt, 3);
                break;
            }
            EXPECT_EQ(check.heldAtThrow, workers);
            EXPECT_EQ(check.asked, check.thrownAt);
            EXPECT_EQ(check.askedAfterThrow, 0);
            EXPECT_EQ(check.askedElsewhere, 0);
            // Nothing reported, no end of the build logged: it did not end.
            EXPECT_EQ(capture.err(), "");
            EXPECT_EQ(capture.log(), kBuildStart + kBuildDeformator);
            EXPECT_EQ(firstDifference(ModelState::of(modeler), expected), "");
            expectResetFlagKept(modeler, before);

            modeler.setInterruptCheck(nullptr);
            capture.clear();
            ASSERT_TRUE(modeler.buildDomain(kDegreeDivision, kThrowRatioDivision, true));
            EXPECT_EQ(capture.err(), "");
            ModelState rebuilt = ModelState::of(modeler);
            // The counters held the other modeller's objects.
            rebuilt.counts = fresh.counts;
            EXPECT_EQ(firstDifference(rebuilt, fresh), "");
        }
        EXPECT_EQ(Counts::now(), start);
    }
}
