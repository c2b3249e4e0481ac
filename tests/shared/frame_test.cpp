// Coordinates in the frame of a unit vector.
#include <gtest/gtest.h>

#include "shared/frame.h"

namespace orv::test {
namespace {

TEST(AlignToVector, FrameOfAUnitVector) {
    struct Case {
        Vec3 p, a, want;
    };
    const Case cases[] = {
        {{1, 0, 0}, {0.6, 0, 0.8}, {0.8, 0, 0.6}},
        {{0, 0, 1}, {0, 0.6, 0.8}, {-0.6, 0, 0.8}},
        {{1, 2, 3}, {0, 0, 1}, {1, 2, 3}},     // vertical: the grid's own frame
        {{1, 2, 3}, {0, 0, -1}, {1, -2, -3}},  // pointing down: heights along it
    };
    for (const auto& c : cases) {
        const Vec3 r = AlignToVector(c.p, c.a);
        EXPECT_NEAR(r.x, c.want.x, 1e-15);
        EXPECT_NEAR(r.y, c.want.y, 1e-15);
        EXPECT_NEAR(r.z, c.want.z, 1e-15);
    }
    // Lengths are kept for any direction.
    const Vec3 n = PlaneUnitNormal(0.3, -1.7);
    EXPECT_NEAR(n.x * n.x + n.y * n.y + n.z * n.z, 1.0, 1e-15);
    EXPECT_GT(n.z, 0);
    for (const Vec3& p : {Vec3{1, 2, 3}, Vec3{-4, 0.5, 9}}) {
        const Vec3 r = AlignToVector(p, n);
        EXPECT_NEAR(r.x * r.x + r.y * r.y + r.z * r.z, p.x * p.x + p.y * p.y + p.z * p.z, 1e-12);
    }
    const Vec3 flat = PlaneUnitNormal(0, 0);
    EXPECT_EQ(flat.z, 1.0);
}

}  // namespace
}  // namespace orv::test
