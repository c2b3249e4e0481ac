// The running counts of the conversion stages: a label moved by the stage's reports.
#include <gtest/gtest.h>

#include <QLabel>
#include <QStringList>

#include "convert/counterprogress.h"

namespace orv {
namespace {

TEST(CounterProgress, ShowsEachFurtherMultipleAndTheTotal) {
    struct Case {
        std::int64_t every;
        std::vector<std::int64_t> done;
        std::int64_t total;
        QStringList shown;  // the label's texts, one per change
    };
    const Case cases[] = {
        // Points taken up in blocks: the count rounded down to hundreds, then the total.
        {100, {37, 150, 199, 420, 1000, 1234}, 1234, {"100", "400", "1000", "1234"}},
        // Outline steps, every tenth, counted anew by a new walk.
        {10, {10, 20, 30, 10, 20}, 10000, {"10", "20", "30", "10", "20"}},
    };
    for (const Case& c : cases) {
        QLabel label;
        QStringList seen;
        CounterProgress progress(nullptr, &label, c.every);
        for (std::int64_t d : c.done) {
            progress.Report(d, c.total);
            if (seen.isEmpty() || seen.back() != label.text()) seen << label.text();
        }
        if (!seen.isEmpty() && seen.front().isEmpty()) seen.removeFirst();
        EXPECT_EQ(seen, c.shown) << c.every;
    }
}

}  // namespace
}  // namespace orv
