#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shared/writtenfiles.h"

namespace {

// The line a stopped run leaves names each written file once, at most four of them, and
// counts the rest; the tooltip then lists them all.
TEST(WrittenFiles, LineNamesTheFirstFourAndTooltipHoldsAll) {
    struct Case {
        std::vector<std::string> added;
        std::string text, tooltip;
    } cases[] = {
        {{}, "", ""},
        {{""}, "", ""},  // a step that wrote nothing
        {{"a.grd", "", "a.grd", "t.dat", "a.grd"}, "a.grd, t.dat", ""},
        {{"1", "2", "3", "4"}, "1, 2, 3, 4", ""},
        {{"1", "2", "3", "4", "5"}, "1, 2, 3, 4 and 1 more (all 5 in the tooltip)", "1\n2\n3\n4\n5"},
        {{"1", "t", "2", "t", "3", "4", "5", "6"},
         "1, t, 2, 3 and 3 more (all 7 in the tooltip)",
         "1\nt\n2\n3\n4\n5\n6"},
    };
    for (const auto& c : cases) {
        orv::WrittenFiles w;
        for (const auto& p : c.added) w.Add(p);
        EXPECT_EQ(w.Text(), c.text);
        EXPECT_EQ(w.Tooltip(), c.tooltip);
    }
}

}  // namespace
