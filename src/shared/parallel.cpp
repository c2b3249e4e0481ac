#include "shared/parallel.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "shared/scopeguard.h"

#if defined(__linux__)
#include <sched.h>
#endif

namespace orv {
namespace {
thread_local bool inside_loop = false;
}  // namespace

unsigned parallel_threads() {
    // The processors this process may run on (taskset, a container's share), not all
    // the machine has: more threads than that only take turns on the same cores.
    static const unsigned threads = [] {
#if defined(__linux__)
        cpu_set_t allowed;
        if (sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0)
            return static_cast<unsigned>(CPU_COUNT(&allowed));
#endif
        return std::max(1u, std::thread::hardware_concurrency());
    }();
    return threads;
}

namespace detail {

unsigned threads_for(std::size_t n, std::size_t min_parallel) {
    if (n < 2 || n < min_parallel || inside_loop) return 1;
    return static_cast<unsigned>(std::min<std::size_t>(parallel_threads(), n));
}

void run_chunks(std::size_t n, unsigned threads,
                const std::function<void(std::size_t, std::size_t, unsigned)>& chunk) {
    const std::size_t size = (n + threads - 1) / threads;
    std::mutex lock;
    std::exception_ptr first_failure;
    auto run = [&](unsigned t) {
        // The thread runs loop items (a nested loop runs serially) until its chunk ends.
        const bool was = inside_loop;
        inside_loop = true;
        const ScopeExit restore([was] { inside_loop = was; });
        try {
            chunk(std::min(n, t * size), std::min(n, (t + 1) * size), t);
        } catch (...) {
            std::lock_guard<std::mutex> g(lock);
            if (!first_failure) first_failure = std::current_exception();
        }
    };

    std::vector<std::thread> workers;
    workers.reserve(threads - 1);
    unsigned started = 1;
    try {
        for (; started < threads; ++started)
            workers.emplace_back(run, started);
    } catch (const std::system_error&) {
        // No more threads to be had: the calling thread takes the chunks left over.
    }
    run(0);
    for (unsigned t = started; t < threads; ++t)
        run(t);
    for (std::thread& w : workers)
        w.join();
    if (first_failure) std::rethrow_exception(first_failure);
}

}  // namespace detail
}  // namespace orv
