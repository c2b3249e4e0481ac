#include "texture/parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace orv {
namespace {

// Every part runs exactly once, whatever the number of parts, one job after another.
TEST(RunParts, EveryPartRunsOnce) {
    for (int parts : {0, 1, 2, 7, 64, 1000}) {
        for (int round = 0; round < 20; ++round) {
            std::vector<std::atomic<int>> runs(parts);
            RunParts(parts, [&](int p) { runs[p].fetch_add(1); });
            for (int p = 0; p < parts; ++p)
                ASSERT_EQ(runs[p].load(), 1) << parts << " parts, part " << p;
        }
    }
}

// A part that throws: the others still run, the job returns only when they have, and
// the failure reaches the caller; the pool then takes the next job as usual.
TEST(RunParts, AFailureReachesTheCallerAfterEveryPart) {
    std::atomic<int> done{0};
    EXPECT_THROW(RunParts(50,
                          [&](int p) {
                              if (p == 17) throw std::runtime_error("part 17");
                              std::this_thread::yield();
                              done.fetch_add(1);
                          }),
                 std::runtime_error);
    EXPECT_EQ(done.load(), 49);
    std::atomic<int> next{0};
    RunParts(50, [&](int) { next.fetch_add(1); });
    EXPECT_EQ(next.load(), 50);
}

// A job within a job, and jobs from two threads at once, run to the end (the ones that
// find the pool busy run their parts on their own thread).
TEST(RunParts, NestedAndConcurrentJobsFinish) {
    std::atomic<int> inner{0};
    RunParts(8, [&](int) { RunParts(8, [&](int) { inner.fetch_add(1); }); });
    EXPECT_EQ(inner.load(), 64);

    std::atomic<long long> total{0};
    auto caller = [&] {
        for (int round = 0; round < 200; ++round)
            RunParts(16, [&](int p) { total.fetch_add(p + 1); });
    };
    std::thread a(caller), b(caller);
    a.join();
    b.join();
    EXPECT_EQ(total.load(), 2LL * 200 * (16 * 17 / 2));
}

TEST(SplitRows, PartsCoverEveryRowOnce) {
    const struct {
        int lo, hi;
        std::size_t rowCells, minCells;
    } cases[] = {{1, 1000, 1000, 32768}, {2, 999, 1000, 262144}, {1, 3, 5, 32768},
                 {3, 2, 1000, 1},        {1, 7, 1000000, 1},     {5, 5, 10, 1}};
    for (const auto& c : cases) {
        const RowSplit s = SplitRows(c.lo, c.hi, c.rowCells, c.minCells);
        std::vector<int> seen(static_cast<std::size_t>(std::max(c.hi + 1, 1)), 0);
        for (int p = 0; p < s.parts; ++p) {
            ASSERT_LE(s.First(p), s.Last(p));
            for (int r = s.First(p); r <= s.Last(p); ++r)
                ++seen[r];
        }
        for (int r = c.lo; r <= c.hi; ++r)
            EXPECT_EQ(seen[r], 1) << "rows " << c.lo << ".." << c.hi << ", row " << r;
        if (c.hi < c.lo) {
            EXPECT_EQ(s.parts, 0);
        }
        // Few cells in all: one part, no threads.
        if (static_cast<std::size_t>(std::max(0, c.hi - c.lo + 1)) * c.rowCells < c.minCells) {
            EXPECT_LE(s.parts, 1);
        }
    }
}

}  // namespace
}  // namespace orv
