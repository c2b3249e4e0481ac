/*
 * Tests UndercutShareText, which shows removed and total counts with thousands grouping. The share
 * is shown as a percentage, with one decimal place when it is small or close to all. A share that
 * is not zero is shown as "under 0.1 %" rather than 0, and one that is not all is shown as "over
 * 99.9 %" rather than 100.
 */
#include "pointcloud/core/undercutshare.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(UndercutShare, CountsGroupedAndTheShareNeverReadsAsNoneOrAllWhenItIsNot) {
    const struct {
        std::int64_t removed, total;
        const char* text;
    } cases[] = {
        {1333, 5109, "1,333 of 5,109 points taken out as undercuts (26 %)"},
        {0, 2989, "0 of 2,989 points taken out as undercuts (0 %)"},
        {997, 997, "997 of 997 points taken out as undercuts (100 %)"},
        {3, 1000, "3 of 1,000 points taken out as undercuts (0.3 %)"},
        {1, 1000000, "1 of 1,000,000 points taken out as undercuts (under 0.1 %)"},
        {997, 1000, "997 of 1,000 points taken out as undercuts (99.7 %)"},
        {999999, 1000000, "999,999 of 1,000,000 points taken out as undercuts (over 99.9 %)"},
        {1, 8, "1 of 8 points taken out as undercuts (12 %)"},  // 12.5, halves to even
        {0, 0, "0 of 0 points taken out as undercuts (0 %)"},
    };
    // For example, 1333 / 5109 is 26.09 %, shown as 26. 3 / 1000 keeps its tenth and shows 0.3. A
    // total of 0 shows 0 % without failing.
    for (const auto& c : cases)
        EXPECT_EQ(UndercutShareText(c.removed, c.total), c.text);
}

}  // namespace
}  // namespace orv
