#pragma once
// Progress of a conversion stage shown as a running count in a label of the window
// (points taken up, outline steps) besides the bar, the repainting and Esc of
// ProgressBarFeedback.
#include <QPointer>
#include <cstdint>

#include "platform/progressbar.h"

class QLabel;

namespace orv {

class CounterProgress : public ProgressBarFeedback {
  public:
    // Shows `done` in `label` whenever it reaches a further multiple of `every` (the
    // count rounded down to it), and `total` once done reaches it. `bar` may be null.
    CounterProgress(QProgressBar* bar, QLabel* label, std::int64_t every);

    void Report(std::int64_t done, std::int64_t total) override;

  private:
    QPointer<QLabel> label_;
    std::int64_t every_;
    std::int64_t shown_ = -1;
};

}  // namespace orv
