/*
 * A BusyCursor raises the busy depth to one; its end restores zero.
 */
#include <gtest/gtest.h>

#include "platform/core/busy.h"

TEST(Platform, BusyCursorGuardRestoresDepth) {
    {
        orv::BusyCursor b;
        EXPECT_EQ(orv::BusyCursorDepth(), 1);
    }
    EXPECT_EQ(orv::BusyCursorDepth(), 0);
}
