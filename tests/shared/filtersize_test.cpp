/*
 * Checks that FilterSizeOdd accepts odd whole sizes and refuses zero, even, negative and
 * fractional ones.
 */
#include <gtest/gtest.h>

#include "shared/filtersize.h"

namespace orv::test {
namespace {

TEST(FilterSize, FilterSizeMustBeOdd) {
    for (double n : {1.0, 3.0, 9.0, 1001.0})
        EXPECT_TRUE(FilterSizeOdd(n)) << n;
    for (double n : {0.0, 2.0, 4.0, -1.0, 2.5})
        EXPECT_FALSE(FilterSizeOdd(n)) << n;
}

}  // namespace
}  // namespace orv::test
