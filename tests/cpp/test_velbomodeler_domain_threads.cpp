// How many threads a domain build runs on: VELBO_THREADS when it is set,
// otherwise as many of the cores as the work can keep busy, so that a small
// build starts no thread at all and a big one uses every core.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "double_bits.h"
#include "section_fixture.h"
#include "stream_capture.h"
#include "threads_setting.h"
#include "velbocore/velbodomainsweep.h"
#include "velbocore/velbontc2008lb.h"
#include "velbocore/velbointeractionpoints.h"
#include "velbocore/velbosecdeformrc.h"
#include "velbocore/velbosectionforces.h"

namespace {

int cores()
{
    const ThreadsSetting unset(nullptr);
    return VelboDomainSweep::threadsFromEnvironment();
}

// A 300 x 500 rectangle of cells x cells cells of two triangles, with six bars.
struct Rectangle : SectionFixture {
    explicit Rectangle(int cells)
    {
        const VelboCostitutiveLaw* concrete = own(VelboNTC2008LB().buildLaw(VelboNTC2008LB::CONCRETE_C2025_PARABOLA));
        const VelboCostitutiveLaw* steel = own(VelboNTC2008LB().buildLaw(VelboNTC2008LB::STEEL_B450C_BILINEAR));
        for (int j = 0; j < cells; ++j)
            for (int i = 0; i < cells; ++i)
                rectangle(300.0 * i / cells, 500.0 * j / cells, 300.0 * (i + 1) / cells, 500.0 * (j + 1) / cells,
                          concrete);
        for (const double y : {50.0, 450.0})
            for (const double x : {50.0, 150.0, 250.0}) bar(x, y, 10.0, steel);
    }
};

// The sweep of the section's domain at these divisions.
std::unique_ptr<VelboDomainSweep> sweepOf(SectionFixture& s, int degreeDivision, int ratioDivision)
{
    const VelboSecDeformRC d(s.model.get());
    const VelboStrainPath::Limits limits{d.maxTopTrac(), d.maxTopComp(), d.maxBotTrac(), d.maxCompUniform()};
    return std::unique_ptr<VelboDomainSweep>(new VelboDomainSweep(*s.model, limits, *d.clsLaw(),
                                                                  s.model->sectionCalcSolidBarycenter(), nullptr,
                                                                  degreeDivision, ratioDivision, 100.0));
}

// The threads the build of the section at these divisions would run on.
int threadsOfABuild(int cells, int degreeDivision, int ratioDivision)
{
    Rectangle s(cells);
    return sweepOf(s, degreeDivision, ratioDivision)->threads();
}

}  // namespace

TEST(VelboModelerDomainThreads, OneThreadPerHalfMillisecondOfWorkUpToTheCoresGiven)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double work;
        int available, threads;
    };
    const Case cases[] = {
        // Below a millisecond of work (1e5 triangle-points) a second thread
        // would not pay for its start; then one per half millisecond.
        {0.0, 8, 1}, {4080.0, 8, 1}, {5e4, 8, 1}, {99999.0, 8, 1},
        {1e5, 8, 2}, {149999.0, 8, 2}, {1.5e5, 8, 3}, {3.99e5, 8, 7}, {4e5, 8, 8}, {3e7, 8, 8},
        // Never more than given, never fewer than one.
        {3e7, 1, 1}, {3e7, 0, 1}, {1e12, 1024, 1024}, {inf, 8, 8},
        // Work that is no number of triangle-points.
        {-5.0, 8, 1}, {nan, 8, 1}, {-inf, 8, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.work) + " on " + std::to_string(c.available));
        EXPECT_EQ(VelboDomainSweep::threadsForWork(c.work, c.available), c.threads);
    }
}

TEST(VelboModelerDomainThreads, SmallBuildsRunOnOneThreadBigOnesOnEveryCore)
{
    const int all = cores();
    {
        const ThreadsSetting unset(nullptr);
        // 2 triangles at (4, 5): 102 points, some tens of microseconds.
        EXPECT_EQ(threadsOfABuild(1, 4, 5), 1);
        EXPECT_EQ(threadsOfABuild(4, 4, 5), 1);
        // 2 triangles at (18, 50): 3723 points, about a millisecond and a half.
        EXPECT_EQ(threadsOfABuild(1, 18, 50), std::min(all, 2));
        // 2048 triangles at (36, 100): some hundred milliseconds on one thread.
        EXPECT_EQ(threadsOfABuild(32, 36, 100), all);
        EXPECT_EQ(threadsOfABuild(8, 36, 100), all);
    }
    // VELBO_THREADS decides whatever the work.
    for (const char* threads : {"1", "3", "64"}) {
        SCOPED_TRACE(threads);
        const ThreadsSetting setting(threads);
        EXPECT_EQ(threadsOfABuild(1, 4, 5), std::stoi(threads));
        EXPECT_EQ(threadsOfABuild(32, 36, 100), std::stoi(threads));
    }
    // At most 1024, and never more than one a point.
    const ThreadsSetting capped("5000");
    EXPECT_EQ(threadsOfABuild(32, 36, 100), 1024);
    EXPECT_EQ(threadsOfABuild(1, 4, 5), 17 * 6);
}

// A small build, as a user's program makes them in a loop, runs on the
// calling thread alone: it starts no thread.
TEST(VelboModelerDomainThreads, SmallBuildsStartNoThread)
{
    const ThreadsSetting unset(nullptr);
    StreamCapture capture;
    Rectangle s(1);
    const std::unique_ptr<VelboDomainSweep> sweep = sweepOf(s, 4, 5);
    ASSERT_EQ(sweep->threads(), 1);
    ASSERT_TRUE(sweep->run(sweep->threads()));
    EXPECT_EQ(sweep->threadsMakingPoints(), 1);
    const std::unique_ptr<VelboInteractionPoints> points(sweep->releasePoints());
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(points->interactionPointsSize(), 17 * 6);
}

// A build of few directions with many points runs on every thread it is
// given, as one of many directions does: its pieces need not follow the
// directions, and the first pieces go one to each thread, so every thread
// makes points however busy the machine is. The points are those of one
// thread, bit for bit.
TEST(VelboModelerDomainThreads, FewDirectionsOfManyPointsUseEveryThread)
{
    StreamCapture capture;
    for (const auto& [degreeDivision, ratioDivision] : {std::pair{1, 40000}, std::pair{2, 20000}}) {
        SCOPED_TRACE(std::to_string(degreeDivision) + "/" + std::to_string(ratioDivision));
        const auto pointsOn = [&](int threads, int* making) {
            SectionFixture s;
            const VelboCostitutiveLaw* concrete =
                s.own(VelboNTC2008LB().buildLaw(VelboNTC2008LB::CONCRETE_C2025_PARABOLA));
            const VelboCostitutiveLaw* steel = s.own(VelboNTC2008LB().buildLaw(VelboNTC2008LB::STEEL_B450C_BILINEAR));
            s.rectangle(0, 0, 300, 500, concrete);
            for (const double x : {50.0, 150.0, 250.0}) s.bar(x, 450, 10, steel);
            const std::unique_ptr<VelboDomainSweep> sweep = sweepOf(s, degreeDivision, ratioDivision);
            EXPECT_TRUE(sweep->run(threads));
            *making = sweep->threadsMakingPoints();
            const std::unique_ptr<VelboInteractionPoints> points(sweep->releasePoints());
            std::vector<double> all;
            for (int k = 0; points && k < points->interactionPointsSize(); ++k) {
                const VelboSectionForces* f = points->interactionPointAt(k);
                all.insert(all.end(), {f->fz(), f->mx(), f->my()});
            }
            return all;
        };
        int making = 0;
        const std::vector<double> expected = pointsOn(1, &making);
        EXPECT_EQ(making, 1);
        // More threads than directions.
        const int threads = 4 * degreeDivision + 4;
        const std::vector<double> points = pointsOn(threads, &making);
        EXPECT_EQ(making, threads);
        ASSERT_EQ(points.size(), expected.size());
        EXPECT_TRUE(std::equal(points.begin(), points.end(), expected.begin(),
                               [](double a, double b) { return bits(a) == bits(b); }));
    }
}
