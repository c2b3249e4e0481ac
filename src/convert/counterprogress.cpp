/*
 * Shows a running count in a label, rounded down to steps of `every_` and rewritten only when it
 * changes, then leaves the bar and repainting to ProgressBarFeedback.
 */
#include "convert/counterprogress.h"

#include <QLabel>
#include <algorithm>

namespace orv {

CounterProgress::CounterProgress(QProgressBar* bar, QLabel* label, std::int64_t every)
    : ProgressBarFeedback(bar), label_(label), every_(std::max<std::int64_t>(every, 1)) {}

void CounterProgress::Report(std::int64_t done, std::int64_t total) {
    // Example with every_ 100: done 257 of 1000 shows 200. Once done reaches total, the exact
    // total shows (1034 of 1034 shows 1034, not 1000). A total of 0 or less only rounds down.
    const std::int64_t count = total > 0 && done >= total ? total : done - done % every_;
    // A count of 0 is never shown, and shown_ skips rewriting an unchanged figure; label_ is a
    // QPointer, so it reads null once the label is destroyed.
    if (label_ && count > 0 && count != shown_) {
        shown_ = count;
        label_->setText(QString::number(count));
    }
    ProgressBarFeedback::Report(done, total);  // repaints the label when due
}

}  // namespace orv
