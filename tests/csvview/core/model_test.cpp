// The CSV viewer's model without its window: the batch flags, what a batch did, and the
// matrices and results the window shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "csvview/core/model.h"
#include "platform/core/progress.h"

namespace orv {
namespace {

// The batch flags the analyses read, file by file, and what is kept of a batch however it
// ends: through, at a refused file, and stopped inside a file.
TEST(CSVViewModelBatch, FlagsFollowTheFilesAndTheResultIsKept) {
    struct Case {
        const char* name;
        const char* refuse;  // the step of this file returns false
        const char* stopIn;  // the step of this file is stopped (Esc)
        std::size_t done;
        const char* stoppedAt;
        std::vector<std::string> seen;
    };
    const Case cases[] = {
        {"through", "", "", 3, "", {"a.dat", "b.dat", "c.dat"}},
        {"refused", "b.dat", "", 1, "b.dat", {"a.dat", "b.dat"}},
        {"stopped", "", "c.dat", 2, "c.dat", {"a.dat", "b.dat", "c.dat"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSVViewModel m;
        std::vector<std::string> seen;
        std::vector<int> next;
        Progress progress;
        auto run = [&] {
            m.RunBatch(
                {"a.dat", "b.dat", "c.dat"},
                [&](const std::string& name) {
                    EXPECT_TRUE(m.AllFilesMode);
                    seen.push_back(name);
                    next.push_back(m.AllFilesNext);
                    if (name == c.stopIn) throw OperationCancelled();
                    return name != c.refuse;
                },
                progress);
        };
        if (*c.stopIn) {
            EXPECT_THROW(run(), OperationCancelled);
        } else {
            run();
        }
        EXPECT_EQ(seen, c.seen);
        ASSERT_FALSE(next.empty());
        EXPECT_EQ(next[0], 0);
        for (std::size_t k = 1; k < next.size(); ++k)
            EXPECT_EQ(next[k], -1) << k;
        EXPECT_FALSE(m.AllFilesMode);
        EXPECT_EQ(m.AllFilesNext, 0);
        EXPECT_EQ(m.LastBatch.files, 3u);
        EXPECT_EQ(m.LastBatch.done, c.done);
        EXPECT_EQ(m.LastBatch.stoppedAt, c.stoppedAt);
    }
}

}  // namespace
}  // namespace orv
