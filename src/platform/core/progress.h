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

}  // namespace orv
