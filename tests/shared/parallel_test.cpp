#include "shared/parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <numeric>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif

#include "support/recording_progress.h"

namespace orv {
namespace {

// Every index runs exactly once, for sizes around the thread count and the threshold.
TEST(ParallelFor, EveryIndexRunsOnce) {
    const std::size_t threads = parallel_threads();
    for (std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{2}, threads - 1, threads,
                          threads + 1, std::size_t{1000}, std::size_t{100003}}) {
        for (std::size_t min_parallel : {std::size_t{1}, std::size_t{500}}) {
            std::vector<std::atomic<int>> runs(n);
            parallel_for(n, [&](std::size_t i) { runs[i].fetch_add(1); }, min_parallel);
            for (std::size_t i = 0; i < n; ++i)
                ASSERT_EQ(runs[i].load(), 1) << "n " << n << ", index " << i;
        }
    }
}

#if defined(__linux__)
// A process held to some of the processors (taskset, a container) runs no more threads
// than it has processors: the rest would only take turns with them.
TEST(ParallelFor, ThreadsFitTheProcessorsThisProcessMayUse) {
    cpu_set_t allowed;
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    EXPECT_LE(parallel_threads(), static_cast<unsigned>(CPU_COUNT(&allowed)));
    EXPECT_GE(parallel_threads(), 1u);
}
#endif

// Below the threshold everything runs on the calling thread.
TEST(ParallelFor, SmallLoopsRunOnTheCallingThread) {
    const auto caller = std::this_thread::get_id();
    std::atomic<int> elsewhere{0};
    parallel_for(999, [&](std::size_t) { elsewhere += std::this_thread::get_id() != caller; }, 1000);
    EXPECT_EQ(elsewhere.load(), 0);
}

// The last item throws: every other item still runs (the failure is not rethrown while
// other chunks are running), then it reaches the caller, and the next loop runs as usual.
TEST(ParallelFor, TheFirstFailureIsRethrownAfterEveryChunk) {
    const std::size_t n = 64 * parallel_threads();
    std::atomic<std::size_t> done{0};
    bool combined = false;
    EXPECT_THROW(parallel_for(
                     n, [](unsigned) {},
                     [&](std::size_t i, unsigned) {
                         if (i == n - 1) throw std::runtime_error("last item");
                         done.fetch_add(1);
                     },
                     [&](unsigned) { combined = true; }),
                 std::runtime_error);
    EXPECT_EQ(done.load(), n - 1);
    EXPECT_FALSE(combined);
    std::atomic<std::size_t> next{0};
    parallel_for(n, [&](std::size_t) { next.fetch_add(1); });
    EXPECT_EQ(next.load(), n);
}

// A loop inside a loop runs serially on the thread that calls it.
TEST(ParallelFor, NestedLoopsRunSerially) {
    std::atomic<int> inner{0};
    std::atomic<int> moved{0};
    parallel_for(16, [&](std::size_t) {
        const auto outer_thread = std::this_thread::get_id();
        parallel_for(16, [&](std::size_t) {
            inner.fetch_add(1);
            moved += std::this_thread::get_id() != outer_thread;
        });
    });
    EXPECT_EQ(inner.load(), 256);
    EXPECT_EQ(moved.load(), 0);
}

// Per-thread accumulators: a histogram and a sum come out as the serial ones, combine
// runs once per thread in thread order, and each thread sees only its own index.
TEST(ParallelFor, PerThreadAccumulatorsCombineToTheSerialResult) {
    const std::size_t n = 200001;
    std::vector<std::vector<long long>> buckets;
    std::vector<long long> sums;
    std::vector<long long> histogram(7, 0);
    long long sum = 0;
    std::vector<unsigned> order;
    std::mutex lock;
    std::set<std::pair<unsigned, std::thread::id>> owners;
    parallel_for(
        n,
        [&](unsigned threads) {
            ASSERT_GE(threads, 1u);
            buckets.assign(threads, std::vector<long long>(7, 0));
            sums.assign(threads, 0);
        },
        [&](std::size_t i, unsigned t) {
            ++buckets.at(t)[i % 7];
            sums.at(t) += static_cast<long long>(i);
            if (i % 1000 == 0) {
                std::lock_guard<std::mutex> g(lock);
                owners.insert({t, std::this_thread::get_id()});
            }
        },
        [&](unsigned t) {
            order.push_back(t);
            for (int b = 0; b < 7; ++b)
                histogram[b] += buckets[t][b];
            sum += sums[t];
        },
        1000);
    EXPECT_EQ(sum, static_cast<long long>(n) * (n - 1) / 2);
    for (int b = 0; b < 7; ++b)
        EXPECT_EQ(histogram[b], static_cast<long long>(n / 7 + (static_cast<std::size_t>(b) < n % 7)));
    std::vector<unsigned> expected(buckets.size());
    std::iota(expected.begin(), expected.end(), 0u);
    EXPECT_EQ(order, expected);
    // One thread per accumulator index.
    std::set<unsigned> indices;
    std::set<std::thread::id> ids;
    for (const auto& [t, id] : owners) {
        indices.insert(t);
        ids.insert(id);
    }
    EXPECT_EQ(indices.size(), ids.size());
}

// With progress: every item runs once, and the calling thread alone reports the items
// finished from 0 to n in order, for loops run over threads and serially.
TEST(ParallelForProgress, ReportsEveryItemInOrderFromTheCallingThread) {
    for (std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{100003}}) {
        for (std::size_t min_parallel : {std::size_t{1}, std::size_t{1000000}}) {
            test::RecordingProgress progress;
            std::vector<std::atomic<int>> runs(n);
            parallel_for(&progress, n, [&](std::size_t i) { runs[i].fetch_add(1); }, min_parallel);
            for (std::size_t i = 0; i < n; ++i)
                ASSERT_EQ(runs[i].load(), 1) << "n " << n << ", index " << i;
            EXPECT_TRUE(progress.InOrder()) << "n " << n << ", min_parallel " << min_parallel;
            EXPECT_EQ(progress.reports.front().second, static_cast<std::int64_t>(n));
        }
    }
    // No progress: the plain loop.
    std::atomic<int> runs{0};
    parallel_for(static_cast<Progress*>(nullptr), 1000, [&](std::size_t) { runs.fetch_add(1); });
    EXPECT_EQ(runs.load(), 1000);
}

// A stop asked for ends the loop soon, on every thread: no further item starts anywhere,
// and OperationCancelled reaches the caller.
TEST(ParallelForProgress, AStopEndsTheLoopOnEveryThread) {
    const std::size_t n = 2000 * parallel_threads();
    test::RecordingProgress progress(3);
    std::atomic<std::size_t> ran{0};
    EXPECT_THROW(parallel_for(&progress, n,
                              [&](std::size_t) {
                                  std::this_thread::sleep_for(std::chrono::microseconds(200));
                                  ran.fetch_add(1);
                              }),
                 OperationCancelled);
    EXPECT_LT(ran.load(), n / 4);
    EXPECT_EQ(progress.reports.size(), 3u);
}

}  // namespace
}  // namespace orv
