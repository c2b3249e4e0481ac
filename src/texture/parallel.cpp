#include "texture/parallel.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define ORV_CLEAR_UPPER_HALVES 1
#endif

namespace orv {
namespace {

#ifdef ORV_CLEAR_UPPER_HALVES
[[gnu::target("avx")]] void ZeroUpper() {
    _mm256_zeroupper();
}
const bool kHasAvx = __builtin_cpu_supports("avx");
#endif

// Some libraries leave the upper halves of the wide vector registers in use (starting the
// windowing run time does, once). Until they are cleared, every plain (SSE) arithmetic
// instruction after that waits on them, and the analyses run many times slower. Clearing
// them leaves every value the arithmetic uses as it is.
void ClearUpperHalves() {
#ifdef ORV_CLEAR_UPPER_HALVES
    if (kHasAvx) ZeroUpper();
#endif
}

// Starting threads for every analysis would cost more than some analyses take, so the
// threads wait between jobs. A job is published under the lock with a new generation;
// a waiting thread joins the job in flight, takes parts from a shared counter until none
// is left, and is counted while it works, so that the caller returns only when no
// thread still holds the job.
class Pool {
  public:
    static Pool& Get() {
        static Pool pool;
        return pool;
    }

    int Threads() const { return static_cast<int>(workers_.size()) + 1; }

    void Run(int parts, const std::function<void(int)>& job) {
        ClearUpperHalves();
        bool idle = false;
        if (workers_.empty() || parts <= 1 || !busy_.compare_exchange_strong(idle, true)) {
            for (int p = 0; p < parts; ++p)
                job(p);
            return;
        }
        {
            std::lock_guard<std::mutex> g(lock_);
            job_ = &job;
            parts_ = parts;
            next_ = 0;
            done_ = 0;
            failure_ = nullptr;
            ++generation_;
        }
        wake_.notify_all();
        Work(job, parts);
        std::exception_ptr failure;
        {
            std::unique_lock<std::mutex> g(lock_);
            finished_.wait(g, [&] { return done_.load() == parts && active_ == 0; });
            job_ = nullptr;
            failure = failure_;
            failure_ = nullptr;
        }
        busy_ = false;
        if (failure) std::rethrow_exception(failure);
    }

    ~Pool() {
        {
            std::lock_guard<std::mutex> g(lock_);
            stop_ = true;
        }
        wake_.notify_all();
        for (std::thread& t : workers_)
            t.join();
    }

  private:
    Pool() {
        const unsigned hw = std::thread::hardware_concurrency();
        const unsigned want = hw > 1 ? std::min(hw, 64u) - 1 : 0;
        for (unsigned i = 0; i < want; ++i) {
            try {
                workers_.emplace_back([this] { Loop(); });
            } catch (const std::system_error&) {
                break;  // no more threads to be had: work with those there are
            }
        }
    }

    void Work(const std::function<void(int)>& job, int parts) {
        for (;;) {
            const int p = next_.fetch_add(1);
            if (p >= parts) return;
            try {
                job(p);
            } catch (...) {
                std::lock_guard<std::mutex> g(lock_);
                if (!failure_) failure_ = std::current_exception();
            }
            done_.fetch_add(1);
        }
    }

    void Loop() {
        std::uint64_t seen = 0;
        std::unique_lock<std::mutex> g(lock_);
        for (;;) {
            wake_.wait(g, [&] { return stop_ || (job_ != nullptr && generation_ != seen); });
            if (stop_) return;
            seen = generation_;
            const std::function<void(int)>& job = *job_;
            const int parts = parts_;
            ++active_;
            g.unlock();
            ClearUpperHalves();
            Work(job, parts);
            g.lock();
            if (--active_ == 0) finished_.notify_all();
        }
    }

    std::vector<std::thread> workers_;
    std::atomic<bool> busy_{false};  // a job is in flight
    std::mutex lock_;                // guards everything below but the counters
    std::condition_variable wake_;
    std::condition_variable finished_;
    const std::function<void(int)>* job_ = nullptr;
    int parts_ = 0;
    std::uint64_t generation_ = 0;
    int active_ = 0;
    bool stop_ = false;
    std::exception_ptr failure_;
    std::atomic<int> next_{0};
    std::atomic<int> done_{0};
};

}  // namespace

void RunParts(int parts, const std::function<void(int)>& job) {
    Pool::Get().Run(parts, job);
}

int PartThreads() {
    return Pool::Get().Threads();
}

RowSplit SplitRows(int lo, int hi, std::size_t rowCells, std::size_t minCells) {
    RowSplit s;
    s.lo = lo;
    s.hi = hi;
    const int rows = hi - lo + 1;
    if (rows <= 0) return s;
    const std::size_t cells = static_cast<std::size_t>(rows) * rowCells;
    const int threads = cells < minCells ? 1 : PartThreads();
    std::size_t parts = 1;
    if (threads > 1) {
        const std::size_t bySize = cells / std::max<std::size_t>(1, minCells / 4);
        parts = std::min<std::size_t>(
            {static_cast<std::size_t>(threads) * 6, bySize, static_cast<std::size_t>(rows)});
        parts = std::max<std::size_t>(parts, 1);
    }
    s.rowsPerPart = static_cast<int>((rows + parts - 1) / parts);
    s.parts = (rows + s.rowsPerPart - 1) / s.rowsPerPart;
    return s;
}

}  // namespace orv
