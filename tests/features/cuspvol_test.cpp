// The cusp volume's own pieces against values worked out by hand.
#include <gtest/gtest.h>

#include <cmath>

#include "features/cuspvol.h"
#include "platform/core/errors.h"

namespace orv::test {
namespace {

TEST(CuspVolume, SlopesAreCutFromTheFormulaLineAsTexts) {
    const PlaneSlopeTexts t = CutPlaneSlopes("z(x,y) =  2.5 + -.4y +  .3x", "f");
    EXPECT_EQ(t.a, " .3");
    EXPECT_EQ(t.b, "-.4");
    const PlaneSlopeTexts u = CutPlaneSlopes("Z(X,Y) =  1 +  2Y + -3X", "f");
    EXPECT_EQ(u.a, "-3");
    EXPECT_EQ(u.b, " 2");
    EXPECT_THROW(CutPlaneSlopes("a plane", "f"), UserError);
    EXPECT_THROW(CutPlaneSlopes("", "f"), UserError);
}

TEST(CuspVolume, VerticalStepFollowsTheTiltOfTheBasalPlane) {
    // a = 0.3, b = 0.4: tilt 0.4636476 rad, the step 25 along it is 22.36068 high.
    EXPECT_NEAR(CuspVerticalStep(0.3, 0.4, 25), 22.36068, 5e-6);
    // A level plane: sin(1.570796) of the step, not quite the step.
    EXPECT_DOUBLE_EQ(CuspVerticalStep(0, 0, 1), std::sin(1.570796));
}

TEST(CuspVolume, LevelFunctionsNamesAndRows) {
    struct Case {
        double level;
        const char* function;
    };
    for (const Case& c : {Case{12.5, "C = A + 12.5"}, Case{0.5, "C = A + .5"},
                          Case{-3.25, "C = A +-3.25"}, Case{0, "C = A + 0"}})
        EXPECT_EQ(PlaneLevelFunction(c.level), c.function);
    EXPECT_EQ(CuspVolTableName("d/t1", "pa", 1.234), "d/t1pa-1.234_cuspvolresults.csv");
    EXPECT_EQ(CuspVolTableName("d/t1", "pa", 0.5), "d/t1pa-.5_cuspvolresults.csv");
    EXPECT_EQ(CuspVolTableName("d/t1", "", 0), "d/t1-0_cuspvolresults.csv");

    EXPECT_EQ(CuspVolTableHeader(),
              "\"IntZMin\",\"IntZMax\",\"Fract_IL\",\"Vert_dist_from_tip\",\"Dist_from_tip\","
              "\"Volume\",\"Pos_Surf_Area\"\r\n");
    // Plane 3 of a tip 1.25 with steps of 0.375 (0.5 along the plane): level 0.5.
    EXPECT_EQ(CuspVolTableRow(3, 0.5, "1.25", "50", 0.375, 0.5, 12.75, -0.125),
              "\".5\",\"1.25\",\"2/50il\",.75,1,12.75,-.125,\"\"\r\n");
    EXPECT_EQ(CuspVolTableRow(1, -3.25, "x", "50", 0.375, 0.5, 0, 0),
              "\"-3.25\",\"x\",\"0/50il\",0,0,0,0,\"\"\r\n");
}

// A plane read with the optional text in its names is refused with the advice to untick
// that box for the basal plane; one read without it, or chosen by hand, with the plain one.
TEST(CuspVolume, RefusalsAdviseTheBasalPlane) {
    EXPECT_EQ(CuspPlaneAdvice("/d/c1ovplane.grd", "ov"),
              "The plane was read with \"Optional text for plane file\" ticked (\"ov\" in its "
              "names): untick that box and click \"Input topo grid\" again to take the tooth's "
              "basal plane /d/c1plane.grd, made by the plane fit window on this grid.");
    const std::string plain =
        "Take the tooth's basal plane ([name]plane.grd, made by the plane fit window on this "
        "grid).";
    EXPECT_EQ(CuspPlaneAdvice("/d/c1plane.grd", ""), plain);
    EXPECT_EQ(CuspPlaneAdvice("/d/c1hiplane.grd", "ov"), plain);  // not named with it
}

TEST(CuspVolume, BoxesMustHoldWholeNumbers) {
    EXPECT_DOUBLE_EQ(BoxNumber(" 20 ", "No. of intervals"), 20);
    for (const char* bad : {"", "20a", "x", "1e999"})
        EXPECT_THROW(BoxNumber(bad, "No. of intervals"), UserError) << bad;
}

}  // namespace
}  // namespace orv::test
