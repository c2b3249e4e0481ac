#pragma once
// The window side of Progress (platform/core/progress.h): a long operation started by a
// handler reports into a progress bar, the windows keep repainting, and Esc stops it.
#include <QPointer>
#include <chrono>

#include "platform/core/progress.h"

class QProgressBar;

namespace orv {

// Lives for the length of one operation, on the user-interface thread:
//   ProgressBarFeedback progress(pbarRead);
//   auto result = ReadSomething(path, progress);  // throws OperationCancelled on Esc
//
// At most every 50 ms (on Report or Cancelled) it moves the bar and lets pending window
// events run, so the windows repaint. While those events run, user input is held off:
// Esc (or closing a window) asks the operation to stop, other keys, clicks and wheel
// turns are dropped, so no other handler starts in the middle of this one. A message
// box the operation shows runs as usual. Uses the Esc abort flag of platform/core/
// events.h, cleared when the operation starts (the outermost one, when one runs inside
// another: the inner one then shows its own progress in the bar, and the Esc stops both).
class ProgressBarFeedback : public Progress {
  public:
    // `bar` may be null (repainting and Esc only). A hidden bar is shown for the length
    // of the operation; the bar is reset when it ends.
    explicit ProgressBarFeedback(QProgressBar* bar);
    ~ProgressBarFeedback() override;

    void Report(std::int64_t done, std::int64_t total) override;
    bool Cancelled() const override;

    // Time between two updates of the windows.
    static constexpr std::chrono::milliseconds kPumpInterval{50};

  private:
    void PumpIfDue() const;

    QPointer<QProgressBar> bar_;
    bool barWasHidden_ = false;
    mutable std::chrono::steady_clock::time_point lastPump_;
};

}  // namespace orv
