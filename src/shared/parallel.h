#pragma once
// A small parallel loop for work whose items are independent of each other.
//
// The items 0..n-1 are cut into one contiguous chunk per thread (thread t takes the t-th
// chunk), so for a given thread count the split is always the same; work that combines
// per-thread results in thread order therefore gives the same result on every run.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/core/progress.h"

namespace orv {

// The number of threads parallel_for uses for a large enough loop: the number of
// processors the process may run on (where the system tells it; otherwise the
// hardware's count of concurrent threads), at least 1.
unsigned parallel_threads();

namespace detail {
// Runs chunk(begin, end, thread) for each of `threads` contiguous chunks of 0..n-1, the
// calling thread taking chunk 0; returns when all are done and rethrows the first
// exception any chunk threw.
void run_chunks(std::size_t n, unsigned threads,
                const std::function<void(std::size_t begin, std::size_t end, unsigned thread)>& chunk);
// The threads a loop of n items uses: 1 when n < min_parallel or inside another loop.
unsigned threads_for(std::size_t n, std::size_t min_parallel);
}  // namespace detail

// Runs func(i) for every i in [0, n): over parallel_threads() threads when
// n >= min_parallel, serially on the calling thread otherwise (and when called from
// inside another parallel_for). Returns when every item is done; the first exception an
// item throws is rethrown then (items of other chunks still run).
template <typename Func>
void parallel_for(std::size_t n, const Func& func, std::size_t min_parallel = 1) {
    parallel_for(
        n, [](unsigned) {}, [&func](std::size_t i, unsigned) { func(i); }, [](unsigned) {},
        min_parallel);
}

// The form with per-thread accumulators, for sums and histograms:
//   prepare(num_threads)  once, before any item (size the accumulators);
//   func(i, thread)       for every item, thread in [0, num_threads);
//   combine(thread)       once per thread, in thread order, on the calling thread, after
//                         every item has run (and not at all if an item threw).
template <typename Prepare, typename Func, typename Combine>
void parallel_for(std::size_t n, const Prepare& prepare, const Func& func, const Combine& combine,
                  std::size_t min_parallel = 1) {
    const unsigned threads = detail::threads_for(n, min_parallel);
    prepare(threads);
    if (threads == 1) {
        for (std::size_t i = 0; i < n; ++i)
            func(i, 0u);
    } else {
        detail::run_chunks(n, threads, [&func](std::size_t begin, std::size_t end, unsigned t) {
            for (std::size_t i = begin; i < end; ++i)
                func(i, t);
        });
    }
    for (unsigned t = 0; t < threads; ++t)
        combine(t);
}

// The first form with progress and stop, for long loops: `progress` (null: none) hears
// Report(items finished, n) from the calling thread as items finish, 0 first and n last,
// and when it asks to stop no further item starts and OperationCancelled is thrown. Call
// it from the thread that owns `progress` (a window's progress pumps its events).
template <typename Func>
void parallel_for(Progress* progress, std::size_t n, const Func& func,
                  std::size_t min_parallel = 1) {
    if (!progress) return parallel_for(n, func, min_parallel);
    const auto total = static_cast<std::int64_t>(n);
    progress->Step(0, total);
    std::atomic<std::size_t> finished{0};
    std::atomic<bool> stop{false};
    parallel_for(
        n, [](unsigned) {},
        [&](std::size_t i, unsigned thread) {
            if (stop.load(std::memory_order_relaxed)) return;
            func(i);
            const std::size_t done = finished.fetch_add(1, std::memory_order_relaxed) + 1;
            if (thread != 0) return;  // thread 0 is the calling one
            try {
                progress->Step(static_cast<std::int64_t>(done), total);
            } catch (...) {
                stop.store(true, std::memory_order_relaxed);
                throw;
            }
        },
        [](unsigned) {}, min_parallel);
    progress->Step(total, total);
}

}  // namespace orv
