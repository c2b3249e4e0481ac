#include "texture/parallel.h"

#include "platform/core/cpu.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define ORV_HAS_MM_PAUSE 1
#endif

namespace orv {
namespace {

constexpr std::chrono::microseconds kWatchAfterJob{300};

inline void Pause() {
#ifdef ORV_HAS_MM_PAUSE
    _mm_pause();
#else
    std::this_thread::yield();
#endif
}

// Starting threads for every analysis would cost more than some analyses take, so the
// threads wait between jobs. A job is published under the lock with a new generation;
// a waiting thread that wakes takes parts of that generation from a shared ticket (the
// generation in its upper half, the next part in its lower half) until none is left. A
// thread that wakes after its generation has ended finds the ticket moved on and takes
// nothing, so the caller waits only for the parts themselves, not for late threads.
class Pool {
  public:
    static Pool& Get() {
        static Pool pool;
        return pool;
    }

    int Threads() const { return static_cast<int>(workers_.size()) + 1; }

    void Run(int parts, const std::function<void(int)>& job) {
        ClearUpperVectorState();
        bool idle = false;
        if (workers_.empty() || parts <= 1 || !busy_.compare_exchange_strong(idle, true)) {
            for (int p = 0; p < parts; ++p)
                job(p);
            return;
        }
        std::uint64_t generation;
        {
            std::lock_guard<std::mutex> g(lock_);
            generation = ++generation_ & 0xffffffffu;
            published_ = generation_;
            job_ = &job;
            parts_ = parts;
            done_ = 0;
            failure_ = nullptr;
            ticket_ = generation << 32;
        }
        wake_.notify_all();
        Work(job, parts, generation);
        if (done_.load() != parts) {
            std::unique_lock<std::mutex> g(lock_);
            finished_.wait(g, [&] { return done_.load() == parts; });
        }
        // Every part has finished (and any failure was recorded before its part counted as
        // done); threads still waking for this job find nothing left to take.
        job_ = nullptr;
        const std::exception_ptr failure = std::exchange(failure_, nullptr);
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

    // Takes and runs parts of `generation` until none is left.
    void Work(const std::function<void(int)>& job, int parts, std::uint64_t generation) {
        for (;;) {
            std::uint64_t t = ticket_.load();
            do {
                if (t >> 32 != generation || static_cast<int>(t & 0xffffffffu) >= parts) return;
            } while (!ticket_.compare_exchange_weak(t, t + 1));
            try {
                job(static_cast<int>(t & 0xffffffffu));
            } catch (...) {
                std::lock_guard<std::mutex> g(lock_);
                if (!failure_) failure_ = std::current_exception();
            }
            if (done_.fetch_add(1) + 1 == parts) {
                std::lock_guard<std::mutex> g(lock_);
                finished_.notify_all();
            }
        }
    }

    void Loop() {
        std::uint64_t seen = 0;
        std::unique_lock<std::mutex> g(lock_);
        for (;;) {
            // The analyses come as a few jobs in a row; waking a sleeping thread can take
            // longer than a job, so a thread that has just worked watches for the next job
            // a little while before it sleeps.
            if (seen != 0) {
                g.unlock();
                const auto until = std::chrono::steady_clock::now() + kWatchAfterJob;
                while (published_.load() == seen && std::chrono::steady_clock::now() < until)
                    for (int i = 0; i < 64 && published_.load() == seen; ++i)
                        Pause();
                g.lock();
            }
            const std::function<void(int)>* job = nullptr;
            wake_.wait(g, [&] {
                job = job_;
                return stop_ || (job != nullptr && generation_ != seen);
            });
            if (stop_) return;
            seen = generation_;
            const int parts = parts_;
            g.unlock();
            ClearUpperVectorState();
            Work(*job, parts, seen & 0xffffffffu);
            g.lock();
        }
    }

    std::vector<std::thread> workers_;
    std::atomic<bool> busy_{false};  // a job is in flight
    std::mutex lock_;                // guards everything below but the counters
    std::condition_variable wake_;
    std::condition_variable finished_;
    std::atomic<const std::function<void(int)>*> job_{nullptr};
    int parts_ = 0;
    std::uint64_t generation_ = 0;
    std::atomic<std::uint64_t> published_{0};  // generation_, read without the lock
    bool stop_ = false;
    std::exception_ptr failure_;
    std::atomic<std::uint64_t> ticket_{0};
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
