#pragma once
// Progress and cancel for long operations (reads, gridding, analyses, batches), without
// any window.
//
// A long operation takes a `Progress&`, calls Report(done, total) once per row, chunk or
// file as it goes, and asks Cancelled() at the same places; when it is true the operation
// stops by throwing OperationCancelled (via ThrowIfCancelled), leaving its outputs as
// they were. The window that starts the operation passes a ProgressBarFeedback
// (platform/progressbar.h), which moves the bar, keeps the windows repainting and turns
// Esc into Cancelled(). Code without a window passes a plain `Progress`, which shows
// nothing and is cancelled only through Cancel().
//
// Report and Cancelled are called on the thread that runs the operation; Cancel may be
// called from any thread.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <stdexcept>

namespace orv {

// Thrown by an operation that stopped because it was asked to. The handler that started
// it ends quietly: the user asked for the stop, so there is nothing to tell.
class OperationCancelled : public std::runtime_error {
  public:
    OperationCancelled() : std::runtime_error("Stopped at the user's request.") {}
};

class Progress {
  public:
    Progress() = default;
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;
    virtual ~Progress() = default;

    // `done` of `total` units are finished. Cheap enough to call once per row or chunk;
    // implementations that draw throttle themselves.
    virtual void Report(std::int64_t done, std::int64_t total) {
        (void)done;
        (void)total;
    }
    // True once a stop was asked for.
    virtual bool Cancelled() const { return cancelled_.load(std::memory_order_relaxed); }
    // Asks the operation to stop at its next check.
    void Cancel() { cancelled_.store(true, std::memory_order_relaxed); }

    // Report, then throw OperationCancelled when a stop was asked for.
    void Step(std::int64_t done, std::int64_t total) {
        Report(done, total);
        ThrowIfCancelled();
    }
    void ThrowIfCancelled() const {
        if (Cancelled()) throw OperationCancelled();
    }

  private:
    std::atomic<bool> cancelled_{false};
};

// One part of a longer operation, for a step that reports on its own scale (a read, a
// pass of a filter, a write): its reports move `whole` through [from, to] (fractions of
// the whole operation, reported as kScale units), and it is cancelled when `whole` is.
// With `whole` null it shows nothing and is cancelled only through Cancel().
//   ProgressPart read(progress, 0.0, 0.2);
//   const Grid g = ReadGridFile(path, &read);
class ProgressPart : public Progress {
  public:
    static constexpr std::int64_t kScale = 1000000;

    ProgressPart(Progress* whole, double from, double to) : whole_(whole), from_(from), to_(to) {}

    void Report(std::int64_t done, std::int64_t total) override {
        if (!whole_) return;
        // An empty step is finished as soon as it starts.
        const double part =
            total > 0 ? std::clamp(static_cast<double>(done) / static_cast<double>(total), 0.0, 1.0)
                      : 1.0;
        whole_->Report(static_cast<std::int64_t>((from_ + (to_ - from_) * part) * kScale + 0.5),
                       kScale);
    }
    bool Cancelled() const override {
        return Progress::Cancelled() || (whole_ && whole_->Cancelled());
    }

  private:
    Progress* whole_;
    double from_, to_;
};

}  // namespace orv
