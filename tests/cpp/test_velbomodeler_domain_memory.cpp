// The domain build when memory runs out, and the memory a build takes.
// This executable replaces the global operator new, and malloc where no
// sanitizer keeps it, so that chosen allocations fail, hence a file of its
// own.

#include <gtest/gtest.h>
#include <malloc.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "domain_sections.h"
#include "live_counts.h"
#include "model_state.h"
#include "stream_capture.h"
#include "threads_setting.h"
#include "velbocore/velbomodeler.h"
#include "velbocore/velbosectionforces.h"

namespace {

constexpr std::size_t kNone = 0;
// Allocations above this size fail, as on a machine without that memory.
std::size_t g_largestAllocation = static_cast<std::size_t>(-1);
// Allocations of exactly this size fail.
std::size_t g_failingSize = kNone;
// On any thread, the malloc of this size that comes when the countdown
// reaches zero fails, once: the triples of the points take their memory from
// malloc, without throwing.
std::atomic<std::size_t> g_countedSize{kNone};
std::atomic<long> g_countdown{0};
// Allocations in cache lines of their own (the aligned forms) fail.
bool g_failAligned = false;
// The first malloc of a thread other than g_armedBy fails: on the first
// such thread to ask only, or on every one.
enum WorkerFailure { kNoWorkerFails, kFirstWorkerFails, kEveryWorkerFails };
std::atomic<int> g_workerFailure{kNoWorkerFails};
pthread_t g_armedBy;
std::atomic<int> g_workerFailures{0};
std::atomic<std::size_t> g_workerFailedSize{kNone};

void* allocate(std::size_t size, std::align_val_t align = std::align_val_t(alignof(std::max_align_t)))
{
    if (size > g_largestAllocation || size == g_failingSize) throw std::bad_alloc();
    const std::size_t a = static_cast<std::size_t>(align);
    if (g_failAligned && a > alignof(std::max_align_t)) throw std::bad_alloc();
    void* p = a <= alignof(std::max_align_t) ? std::malloc(size == 0 ? 1 : size)
                                             : std::aligned_alloc(a, (size + a - 1) / a * a + (size ? 0 : a));
    if (p) return p;
    throw std::bad_alloc();
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kMallocReplaced = false;
#else
constexpr bool kMallocReplaced = true;
extern "C" void* __libc_malloc(std::size_t size);
extern "C" void* malloc(std::size_t size)
{
    if (size == g_countedSize.load() && --g_countdown == 0) {
        g_countedSize = kNone;
        return nullptr;
    }
    static thread_local bool allocated = false;
    const int workerFailure = g_workerFailure.load(std::memory_order_acquire);
    if (workerFailure != kNoWorkerFails && !allocated && !pthread_equal(pthread_self(), g_armedBy)) {
        allocated = true;
        int none = 0;
        if (workerFailure == kEveryWorkerFails || g_workerFailures.compare_exchange_strong(none, 1)) {
            if (workerFailure == kEveryWorkerFails) ++g_workerFailures;
            g_workerFailedSize = size;
            return nullptr;
        }
    }
    return __libc_malloc(size);
}
#endif

// The plain forms and the aligned ones, which the sweep's buffers take.
void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, std::align_val_t align) { return allocate(size, align); }
void* operator new[](std::size_t size, std::align_val_t align) { return allocate(size, align); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

// A 300 x 500 rectangle (two triangles) with two bars, in model 1.
void addSection(VelboModeler& modeler)
{
    ASSERT_TRUE(modeler.addSection(1));
    ASSERT_TRUE(domain_sections::concreteRectangle(modeler));
    ASSERT_TRUE(modeler.addNode(5, 40.0, 460.0));
    ASSERT_TRUE(modeler.addNode(6, 260.0, 460.0));
    ASSERT_TRUE(modeler.addCircle(1, 5, 10.0));
    ASSERT_TRUE(modeler.addCircle(2, 6, 10.0));
}

const std::string kOutOfMemory = "ERR: Cannot build domain: out of memory\n";

}  // namespace

// The largest point set whose count an int holds, on a machine that cannot
// hold it: refused before any node is turned, nothing kept.
TEST(VelboModelerDomainMemory, PointSetTooLargeForMemoryGivesFalse)
{
    StreamCapture capture;
    const Counts before = Counts::now();
    {
        VelboModeler modeler;
        addSection(modeler);
        const MIntVDouble nodes = modeler.getNodesCoords();
        const Counts built = Counts::now();
        g_largestAllocation = std::size_t{1} << 30;
        // 5 directions of 429496729 steps: 2147483645 points.
        const bool result = modeler.buildDomain(1, 429496728, false);
        g_largestAllocation = static_cast<std::size_t>(-1);
        EXPECT_FALSE(result);
        EXPECT_EQ(capture.err(), kOutOfMemory);
        EXPECT_EQ(capture.log(),
                  "VelboModeler::buildDomain(): start\n"
                  "VelboModeler::buildDomain(): ... build deformator\n"
                  "VelboModeler::buildDomain(): end. Return false !!! \n");
        EXPECT_EQ(Counts::now(), built);
        EXPECT_EQ(modeler.getNodesCoords(), nodes);
        capture.clear();
        EXPECT_TRUE(modeler.fzVector().empty());
        // The model builds a domain that fits.
        EXPECT_TRUE(modeler.buildDomain(1, 2, false));
        EXPECT_EQ(modeler.fzVector().size(), 15u);
    }
    EXPECT_EQ(Counts::now(), before);
}

// A failure once the build is under way, when the list of the points'
// triples is made: nothing is kept, the build gives false.
TEST(VelboModelerDomainMemory, FailureDuringTheBuildReleasesThePointSet)
{
    StreamCapture capture;
    const Counts before = Counts::now();
    {
        VelboModeler modeler;
        addSection(modeler);
        const unsigned int sets = VelboModeler::instancesOfInteractionPoints();
        const unsigned int forces = VelboModeler::instancesOfSectionForces();
        // The list of the triples of 5 directions of 12345 points, a size
        // nothing else of the build asks for.
        constexpr int ratioDivision = 12344;
        g_failingSize = 5 * (ratioDivision + 1) * sizeof(VelboSectionForces*);
        const bool result = modeler.buildDomain(1, ratioDivision, false);
        g_failingSize = kNone;
        EXPECT_FALSE(result);
        EXPECT_EQ(capture.err(), kOutOfMemory);
        EXPECT_EQ(VelboModeler::instancesOfInteractionPoints(), sets);
        EXPECT_EQ(VelboModeler::instancesOfSectionForces(), forces);
        EXPECT_TRUE(modeler.fzVector().empty());
        EXPECT_TRUE(modeler.buildDomain(1, 2, false));
        EXPECT_EQ(modeler.fzVector().size(), 15u);
    }
    EXPECT_EQ(Counts::now(), before);
}

// Memory running out for the buffers the build makes for its threads, in
// cache lines of their own: false, and the model and its earlier domain as
// they were.
TEST(VelboModelerDomainMemory, FailureOfTheThreadsBuffersLeavesTheModelAndItsDomain)
{
    for (const char* threads : {"1", "4"}) {
        SCOPED_TRACE(std::string("threads ") + threads);
        const ThreadsSetting setting(threads);
        StreamCapture capture;
        const Counts before = Counts::now();
        {
            VelboModeler modeler;
            addSection(modeler);
            ASSERT_TRUE(modeler.buildDomain(1, 2, false));
            const ModelState expected = ModelState::of(modeler);
            capture.clear();
            g_failAligned = true;
            const bool result = modeler.buildDomain(2, 40, true);
            g_failAligned = false;
            EXPECT_FALSE(result);
            EXPECT_EQ(capture.err(), kOutOfMemory);
            EXPECT_EQ(firstDifference(ModelState::of(modeler), expected), "");
            EXPECT_EQ(modeler.fzVector().size(), 15u);
        }
        EXPECT_EQ(Counts::now(), before);
    }
}

// Memory running out part-way through a rebuild: the nodes, the sliced
// meshes and the earlier domain are as they were before the call.
TEST(VelboModelerDomainMemory, FailureDuringARebuildLeavesTheModelAndItsDomain)
{
    StreamCapture capture;
    const Counts before = Counts::now();
    {
        VelboModeler modeler;
        addSection(modeler);
        ASSERT_TRUE(modeler.buildDomain(1, 2, false));
        ASSERT_TRUE(modeler.meshMake());
        ASSERT_TRUE(modeler.meshesSliceAtYrays({120.0, 300.0}));
        const ModelState expected = ModelState::of(modeler);
        capture.clear();
        constexpr int ratioDivision = 12344;
        g_failingSize = 5 * (ratioDivision + 1) * sizeof(VelboSectionForces*);
        const bool result = modeler.buildDomain(1, ratioDivision, true);
        g_failingSize = kNone;
        EXPECT_FALSE(result);
        EXPECT_EQ(capture.err(), kOutOfMemory);
        EXPECT_EQ(firstDifference(ModelState::of(modeler), expected), "");
        // The meshes are still the sliced ones.
        EXPECT_TRUE(modeler.meshReset());
    }
    EXPECT_EQ(Counts::now(), before);
}

// Memory running out for the triple of a point, on whichever thread makes
// it, with some triples made and the other threads making more: whatever the
// build made is freed, the model and its earlier domain are as they were.
TEST(VelboModelerDomainMemory, FailureWhileTheTriplesAreMadeFreesThem)
{
    if (!kMallocReplaced) {
        GTEST_SKIP() << "malloc is the sanitizer's";
    }
    for (const char* threads : {"1", "4"}) {
        SCOPED_TRACE(std::string("threads ") + threads);
        const ThreadsSetting setting(threads);
        StreamCapture capture;
        VelboModeler modeler;
        addSection(modeler);
        ASSERT_TRUE(modeler.buildDomain(1, 2, false));
        const ModelState expected = ModelState::of(modeler);
        capture.clear();
        // 5 directions of 20001 points: the 50000th triple cannot be made.
        g_countedSize = sizeof(VelboSectionForces);
        g_countdown = 50000;
        const bool result = modeler.buildDomain(1, 20000, true);
        const bool failedOnce = g_countedSize == kNone;
        g_countedSize = kNone;
        EXPECT_TRUE(failedOnce);
        EXPECT_FALSE(result);
        EXPECT_EQ(capture.err(), kOutOfMemory);
        EXPECT_EQ(firstDifference(ModelState::of(modeler), expected), "");
    }
}

// Memory running out at the first allocation of a worker thread, the triple
// of its first point, on the first worker to allocate or on every one: the
// workers allocate without throwing (a thread that has never thrown needs
// memory to throw), the build gives false and says why, and the model, its
// earlier domain and every live count are as they were.
TEST(VelboModelerDomainMemory, FailureOfAWorkersFirstAllocationLeavesTheModelAndItsDomain)
{
    if (!kMallocReplaced) {
        GTEST_SKIP() << "malloc is the sanitizer's";
    }
    struct Case {
        const char* threads;
        WorkerFailure failure;
    };
    const Case cases[] = {
        {"2", kFirstWorkerFails},
        {"8", kFirstWorkerFails},
        {"8", kEveryWorkerFails},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("threads ") + c.threads +
                     (c.failure == kFirstWorkerFails ? ", the first worker" : ", every worker"));
        const ThreadsSetting setting(c.threads);
        StreamCapture capture;
        const Counts start = Counts::now();
        {
            VelboModeler modeler;
            addSection(modeler);
            ASSERT_TRUE(modeler.buildDomain(1, 2, false));
            ASSERT_TRUE(modeler.meshMake());
            ASSERT_TRUE(modeler.meshesSliceAtYrays({120.0, 300.0}));
            const ModelState expected = ModelState::of(modeler);
            capture.clear();
            // 5 directions of 20001 points, in pieces enough for every thread.
            g_armedBy = pthread_self();
            g_workerFailures = 0;
            g_workerFailedSize = kNone;
            g_workerFailure.store(c.failure, std::memory_order_release);
            const bool result = modeler.buildDomain(1, 20000, true);
            g_workerFailure.store(kNoWorkerFails, std::memory_order_release);
            EXPECT_FALSE(result);
            EXPECT_EQ(capture.err(), kOutOfMemory);
            EXPECT_EQ(capture.log(),
                      "VelboModeler::buildDomain(): start\n"
                      "VelboModeler::buildDomain(): ... build deformator\n"
                      "VelboModeler::buildDomain(): end. Return false !!! \n");
            // A worker's first allocation is the triple of its first point.
            EXPECT_GE(g_workerFailures.load(), 1);
            EXPECT_LE(g_workerFailures.load(), std::stoi(c.threads) - 1);
            EXPECT_EQ(g_workerFailedSize.load(), sizeof(VelboSectionForces));
            EXPECT_EQ(firstDifference(ModelState::of(modeler), expected), "");
            EXPECT_TRUE(modeler.meshReset());
            // The model builds its domain once the memory is there.
            EXPECT_TRUE(modeler.buildDomain(1, 20000, true));
            EXPECT_EQ(modeler.fzVector().size(), 100005u);
        }
        EXPECT_EQ(Counts::now(), start);
    }
}

// ---------------------------------------------------------------------------
// The memory a build takes

namespace {

// A line of /proc/self/status in kB ("VmRSS", "VmHWM"), or -1.
long statusKb(const char* field)
{
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return -1;
    char line[256];
    long kb = -1;
    const std::size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, field, length) == 0 && line[length] == ':') {
            kb = std::atol(line + length + 1);
            break;
        }
    }
    std::fclose(status);
    return kb;
}

// Starts a new peak of the resident memory at what the process holds now,
// once the memory freed before is given back, as the benchmark does; false
// when the kernel keeps the old peak.
bool restartPeak()
{
    malloc_trim(0);
    std::FILE* clear = std::fopen("/proc/self/clear_refs", "w");
    if (!clear) return false;
    const bool written = std::fputs("5", clear) >= 0;
    return std::fclose(clear) == 0 && written;
}

struct PeakCase {
    int degreeDivision;
    int ratioDivision;
    const char* threads;
};

// What a child process measured: whether its peak could be restarted,
// whether the build gave true, and the resident kB before it and at its
// peak.
struct Peak {
    bool restarted = false;
    bool built = false;
    long beforeKb = 0;
    long peakKb = 0;
};

// In the child: the peak restarted past a 64 MiB block touched and given
// back (a peak that stays above it was not restarted), then the build of
// the benchmark's section (2 triangles, 6 bars), written to `out`.
[[noreturn]] void measureInChild(const PeakCase& c, int out)
{
    Peak peak;
    {
        const StreamCapture quiet;
        setenv("VELBO_THREADS", c.threads, 1);
        VelboModeler modeler;
        domain_sections::rectangle(modeler, 1);
        constexpr std::size_t kBlock = std::size_t{64} << 20;
        void* block = mmap(nullptr, kBlock, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (block != MAP_FAILED) {
            std::memset(block, 1, kBlock);
            munmap(block, kBlock);
        }
        peak.restarted = restartPeak();
        peak.beforeKb = statusKb("VmRSS");
        peak.restarted = peak.restarted && block != MAP_FAILED && statusKb("VmHWM") < peak.beforeKb + (32 << 10);
        peak.built = modeler.buildDomain(c.degreeDivision, c.ratioDivision, false);
        peak.peakKb = statusKb("VmHWM");
    }
    std::ostringstream text;
    text << peak.restarted << ' ' << peak.built << ' ' << peak.beforeKb << ' ' << peak.peakKb;
    const std::string line = text.str();
    const bool written = write(out, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    _exit(written ? 0 : 1);
}

}  // namespace

// The peak growth of the resident memory over a build is at most 44 bytes a
// point: the point's triple and its slot, with nothing kept per direction,
// on one thread and on eight. Each build runs in a child process of its own,
// all at once, so that no other test's memory hides or adds to its peak.
TEST(VelboModelerDomainMemory, ABuildTakesAtMost44BytesAPoint)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer's allocator takes memory of its own for every allocation";
#endif
    constexpr double kBytesAPoint = 44.0;
    std::vector<PeakCase> cases;
    for (const auto& [degreeDivision, ratioDivision] : {std::pair{60000, 12}, std::pair{100000, 2},
                                                         std::pair{6000, 120}, std::pair{360, 2000}}) {
        for (const char* threads : {"1", "8"}) cases.push_back({degreeDivision, ratioDivision, threads});
    }
    struct Child {
        pid_t pid;
        int in;
    };
    std::vector<Child> children;
    for (const PeakCase& c : cases) {
        int pipeEnds[2];
        ASSERT_EQ(pipe(pipeEnds), 0);
        std::fflush(nullptr);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(pipeEnds[0]);
            measureInChild(c, pipeEnds[1]);
        }
        close(pipeEnds[1]);
        children.push_back({pid, pipeEnds[0]});
    }
    std::vector<Peak> peaks;
    for (const Child& child : children) {
        std::string text;
        char buffer[256];
        ssize_t n = 0;
        while ((n = read(child.in, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
        close(child.in);
        int status = 0;
        EXPECT_EQ(waitpid(child.pid, &status, 0), child.pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        Peak peak;
        std::istringstream(text) >> peak.restarted >> peak.built >> peak.beforeKb >> peak.peakKb;
        peaks.push_back(peak);
    }
    for (const Peak& peak : peaks) {
        if (!peak.restarted) {
            GTEST_SKIP() << "the kernel does not restart the peak of the resident memory (/proc/self/clear_refs 5)";
        }
    }
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const PeakCase& c = cases[i];
        SCOPED_TRACE("buildDomain(" + std::to_string(c.degreeDivision) + ", " + std::to_string(c.ratioDivision) +
                     ") with VELBO_THREADS=" + c.threads);
        EXPECT_TRUE(peaks[i].built);
        const double points = (4.0 * c.degreeDivision + 1.0) * (c.ratioDivision + 1.0);
        EXPECT_LE(1024.0 * static_cast<double>(peaks[i].peakKb - peaks[i].beforeKb) / points, kBytesAPoint);
    }
}
