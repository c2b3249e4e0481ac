// The rake angle's own computations: the fits over growing reaches, the slice line's
// far end, the profile's end at a blank row, the pass settings and the cusp area's
// spacing, against values worked out by hand.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "features/cuspvol.h"
#include "features/rake.h"
#include "platform/core/errors.h"
#include "support/tempdir.h"

namespace orv::test {
namespace {

RakeProfile Profile(std::vector<double> z, std::vector<double> h) {
    RakeProfile p;
    p.z = std::move(z);
    p.h = std::move(h);
    return p;
}

// Heights 3, 2, 1, 1 at distances 0..3: arc lengths 0, r2, 2 r2, 2 r2 + 1. Steps of 1 up
// to 3 take 2, 3 and 4 points; the first two fits lie on the line z = 3 - x.
TEST(RakeFits, TableMatchesTheHandWorkedFits) {
    const RakePass pass = MultiplePass("1", "3");
    const auto rows = RakeFits(Profile({3, 2, 1, 1}, {0, 1, 2, 3}), pass);
    EXPECT_EQ(RakeTableText(rows),
              "\"Threshold_rake_length\",\"Actual_rake_length\",\"No_rake_pts\",\"Slope\","
              "\"Rake_angle\",\"Intercept\",\"S_XZ\",\"S_XX\",\"S_ZZ\",\"Ave_X\",\"Ave_Z\"\r\n"
              "1,1.4142135623731,2,1,45,2,-.5,.5,.5,.5,2.5\r\n"
              "2,2.82842712474619,3,1,45,1,-2,2,2,1,2\r\n"
              "3,3.82842712474619,4,.7,34.9920201985587,.7,-3.5,5,2.75,1.5,1.75\r\n");
}

TEST(RakeFits, ThresholdCountFollowsTheArcLength) {
    struct Case {
        const char* what;
        RakePass pass;
        size_t rows;
    };
    // Arc length of the profile: 4 (flat, distances 0..4).
    const RakeProfile flatRamp = Profile({0, 0, 0, 0, 0}, {0, 1, 2, 3, 4});
    const Case cases[] = {
        {"reach within the profile: N rows", MultiplePass("0.5", "6"), 6},
        {"N rounded half to even", MultiplePass("0.5", "2.5"), 2},
        {"reach beyond: Int(c(M) / s)", MultiplePass("1.5", "10"), 2},
        {"profile shorter than one step: header alone", MultiplePass("5", "3"), 0},
        {"fraction: s = length * f, N = 1 / f", FractionPass("2", "0.25"), 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RakeFits(flatRamp, c.pass).size(), c.rows);
    }
    const auto rows = RakeFits(flatRamp, FractionPass("2", "0.25"));
    EXPECT_DOUBLE_EQ(rows[3].threshold, 2);
    EXPECT_EQ(rows[3].points, 4);  // the points within 2 and the first beyond
}

TEST(RakeFits, ThresholdAtTheLastPointTakesTheLastPoint) {
    // Arc length 1 and a threshold of 1: no point lies beyond it.
    const auto rows = RakeFits(Profile({2, 1}, {0, 1}), MultiplePass("1", "1"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].points, 2);
    EXPECT_DOUBLE_EQ(rows[0].actual, std::sqrt(2.0));
    EXPECT_DOUBLE_EQ(rows[0].slope, 1);
}

TEST(RakeFits, FirstStepLongerThanTheThresholdUsesTwoPoints) {
    const auto rows = RakeFits(Profile({0, -3, -6}, {0, 4, 8}), MultiplePass("1", "3"));
    ASSERT_EQ(rows.size(), 3u);
    for (const RakeRow& r : rows) {
        EXPECT_EQ(r.points, 2);
        EXPECT_DOUBLE_EQ(r.actual, 5);
        EXPECT_DOUBLE_EQ(r.slope, 0.75);
        EXPECT_GE(r.actual, r.threshold);
    }
}

TEST(RakeFits, RefusesFitsWithoutASlopeAndEndlessTables) {
    // Two points at one distance: S_XX = 0.
    EXPECT_THROW(RakeFits(Profile({1, 2, 3}, {0, 0, 0}), MultiplePass("0.5", "2")), UserError);
    EXPECT_THROW(RakeFits(Profile({0, 0}, {0, 1}), MultiplePass("1e-9", "1e12")), UserError);
}

TEST(RakePass, RefusesStepsWithoutReach) {
    for (auto make : {+[] { return FractionPass("1", "0"); }, +[] { return FractionPass("1", "x"); },
                      +[] { return FractionPass("0", "0.05"); },
                      +[] { return MultiplePass("-1", "20"); },
                      +[] { return MultiplePass("0.25", "0"); }})
        EXPECT_THROW(make(), UserError);
    const RakePass f = FractionPass("7.5", "0.05");
    EXPECT_DOUBLE_EQ(f.s, 0.375);
    EXPECT_NEAR(f.L, 7.5, 1e-12);
    EXPECT_EQ(f.lengthText, "7.5");
    EXPECT_EQ(f.tag, "f");
}

TEST(RakeSliceEnd, RunsAcrossTheCrestTowardsTheThirdPoint) {
    struct Case {
        const char* what;
        XYPoint p3, end;
    };
    // Crest from (1, 1) along +x; reach 2, so the line is 4 long.
    const Case cases[] = {
        {"third point below: clockwise side", {3, -2}, {1, -3}},
        {"third point above: anticlockwise side", {0, 5}, {1, 5}},
        {"equally far: anticlockwise side", {7, 1}, {1, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const XYPoint e = RakeSliceEnd({1, 1}, {2, 1}, c.p3, 2);
        EXPECT_NEAR(e.x, c.end.x, 1e-12);
        EXPECT_NEAR(e.y, c.end.y, 1e-12);
    }
    // A slanting crest: the line is perpendicular to it and 2 * reach long.
    const XYPoint e = RakeSliceEnd({0, 0}, {3, 4}, {4, -3}, 5);
    EXPECT_NEAR(e.x, 8, 1e-12);
    EXPECT_NEAR(e.y, -6, 1e-12);
    EXPECT_THROW(RakeSliceEnd({1, 1}, {1, 1}, {3, 3}, 1), UserError);
}

TEST(RakeProfile, StopsAtTheFirstBlankRowAndRefusesUnusableSlices) {
    const double blank = 1.70141e38;
    std::vector<SliceRow> rows = {{0, 0, 5, 0, 1}, {0, 0, 4, 1, 1}, {0, 0, blank, 2, 1},
                                  {0, 0, 2, 3, 1}};
    const RakeProfile p = RakeProfileOf(rows);
    EXPECT_EQ(p.z, (std::vector<double>{5, 4}));
    EXPECT_EQ(p.h, (std::vector<double>{0, 1}));
    EXPECT_EQ(p.firstBlankRow, 3);
    EXPECT_EQ(RakeProfileOf({{0, 0, 5, 0, 1}}).firstBlankRow, 0);

    EXPECT_THROW(RakeProfileOf({}), UserError);
    EXPECT_THROW(RakeProfileOf({{0, 0, blank, 0, 1}, {0, 0, 1, 1, 1}}), UserError);
    EXPECT_THROW(RakeProfileOf(std::vector<SliceRow>(kRakeMaxRows + 1)), UserError);
    EXPECT_NO_THROW(RakeProfileOf(std::vector<SliceRow>(kRakeMaxRows)));
}

TEST(CuspArea, DefaultSpacingIsHalfTheRoundedNodeSpacing) {
    struct Case {
        NodeSpacing measured, half;
    };
    const Case cases[] = {
        {{0.025, 0.025}, {0.0125, 0.0125}},
        {{5, 5}, {2.5, 2.5}},
        {{1, 1}, {0.5, 0.5}},
        {{0.0125, 1.2345}, {0.006, 0.617}},  // dx below 1: three decimals for both, halves to even
        {{2.5, 3.5}, {1, 2}},                  // whole numbers, halves to even
    };
    for (const Case& c : cases) {
        const NodeSpacing d = DefaultTransSpacing(c.measured);
        EXPECT_DOUBLE_EQ(d.dx, c.half.dx) << c.measured.dx;
        EXPECT_DOUBLE_EQ(d.dy, c.half.dy) << c.measured.dy;
    }
}

TEST(CuspArea, TranslationDropsBlankNodesAndSpacingIsReadOffTheRows) {
    TempDir dir;
    // Three columns by two rows; the middle node of the first row is blank.
    dir.write("a_cab.dat",
              "1 2 3\r\n1.5 2 1.70141e+38\r\n2 2 4\r\n1 2.25 5\r\n1.5 2.25 6\r\n2 2.25 7\r\n");
    const NodeSpacing s = MeasureNodeSpacing(dir.file("a_cab.dat"));
    EXPECT_DOUBLE_EQ(s.dx, 0.5);
    EXPECT_DOUBLE_EQ(s.dy, 0.25);
    // The vector (0, 0, 1) keeps the grid's own frame.
    EXPECT_EQ(TranslateCuspArea(dir.file("a_cab.dat"), {0, 0, 1}, dir.file("t.dat")), 5);
    EXPECT_EQ(dir.read("t.dat"), "1,2,3\r\n2,2,4\r\n1,2.25,5\r\n1.5,2.25,6\r\n2,2.25,7\r\n");
    // A vector along x: u = -z, v = y, w = x.
    TranslateCuspArea(dir.file("a_cab.dat"), {1, 0, 0}, dir.file("t.dat"));
    EXPECT_EQ(dir.read("t.dat").substr(0, 14), "-3,2,1\r\n-4,2,2");

    dir.write("blank_cab.dat", "1 2 1.70141e+38\r\n2 2 1.70141e+38\r\n1 3 1.70141e+38\r\n");
    EXPECT_THROW(TranslateCuspArea(dir.file("blank_cab.dat"), {0, 0, 1}, dir.file("u.dat")),
                 UserError);
    dir.write("row_cab.dat", "1 2 1\r\n2 2 1\r\n3 2 1\r\n");
    EXPECT_THROW(MeasureNodeSpacing(dir.file("row_cab.dat")), UserError);
}

// A facet z = 2x (its upward normal 63.4 degrees from +z, leaning towards -x), as the
// engine writes an area: every node, x fastest; blank nodes outside the area. Turned
// into a vector leaning the other way by more than 26.6 degrees, every node faces away.
TEST(CuspArea, NodesFacingAwayFromTheVectorAreCounted) {
    TempDir dir;
    auto write = [&](const std::string& name, const std::vector<bool>& blank) {
        std::string s;
        for (int r = 0, k = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c, ++k)
                s += std::to_string(c) + " " + std::to_string(r) + " " +
                     (blank[static_cast<size_t>(k)] ? std::string("1.70141e+38")
                                                    : std::to_string(2 * c)) +
                     "\r\n";
        dir.write(name, s);
    };
    write("full_cab.dat", std::vector<bool>(12, false));
    // Only the first row's two left nodes and one lone node in the last row have heights:
    // the lone node has no neighbour and is not judged.
    write("part_cab.dat",
          {false, false, true, true, false, false, true, true, true, true, false, true});
    const double d = 3.14159265358979 / 180;
    auto leaning = [&](double deg) { return Vec3{std::sin(deg * d), 0, std::cos(deg * d)}; };
    struct Case {
        const char* what;
        const char* file;
        Vec3 occ;
        long judged, away;
        bool folds;
    };
    const Case cases[] = {
        {"straight up", "full_cab.dat", {0, 0, 1}, 12, 0, false},
        {"leaning 20 degrees to +x", "full_cab.dat", leaning(20), 12, 0, false},
        {"leaning 30 degrees to +x", "full_cab.dat", leaning(30), 12, 12, true},
        {"leaning 60 degrees to -x, along the normal", "full_cab.dat", leaning(-60), 12, 0, false},
        {"sideways along +y", "full_cab.dat", {0, 1, 0}, 12, 0, false},
        {"part of the lattice, one-sided slopes", "part_cab.dat", leaning(30), 4, 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CuspFold f = CountFacingAway(dir.file(c.file), c.occ);
        EXPECT_EQ(f.judged, c.judged);
        EXPECT_EQ(f.facingAway, c.away);
        EXPECT_EQ(CuspFoldsOver(f), c.folds);
    }
    // The share allowed: a few nodes on a steep wall are not a fold.
    EXPECT_FALSE(CuspFoldsOver({.judged = 100, .facingAway = 5, .patches = {}}));
    EXPECT_TRUE(CuspFoldsOver({.judged = 100, .facingAway = 6, .patches = {}}));
    EXPECT_FALSE(CuspFoldsOver({.judged = 0, .facingAway = 0, .patches = {}}));
    const std::string m = CuspFoldMessage({.judged = 421, .facingAway = 142, .patches = {}}, leaning(54));
    EXPECT_NE(m.find("142 of the cusp area's 421 nodes face away"), std::string::npos) << m;
    EXPECT_NE(m.find("54.0 degrees from +z"), std::string::npos) << m;
    EXPECT_NE(m.find("closer to the cusp's axis"), std::string::npos) << m;
}

// A flat cusp area of 20 by 20 nodes with the vector leaning 30 degrees towards +x: a node
// faces away where the surface rises towards +x by more than cot 30 = 1.73. A pit 5 deep
// along the area's left edge (columns 0 and 1 of the first 12 rows) has such a wall at
// columns 1 and 2: 24 of 400 nodes, over the 5 % allowed. The refusal says where they lie
// and that the area can be digitised again; drawn again with its edge further in (the
// pit's columns blank), the same vector passes. A pit inside the area is told as such.
TEST(CuspArea, TheFoldRefusalSaysWhereTheNodesFacingAwayLie) {
    TempDir dir;
    auto write = [&](const std::string& name, auto height) {
        std::string s;
        for (int r = 0; r < 20; ++r)
            for (int c = 0; c < 20; ++c)
                s += std::to_string(c) + " " + std::to_string(r) + " " + height(c, r) + "\r\n";
        dir.write(name, s);
    };
    write("edge_cab.dat", [](int c, int r) { return c <= 1 && r < 12 ? "-5" : "0"; });
    write("redrawn_cab.dat",
          [](int c, int r) { return c <= 3 ? "1.70141e+38" : c <= 1 && r < 12 ? "-5" : "0"; });
    write("inner_cab.dat", [](int c, int r) {
        return c >= 9 && c <= 10 && r >= 4 && r < 16 ? "-5" : c < 2 ? "1.70141e+38" : "0";
    });
    const double d = 3.14159265358979 / 180;
    const Vec3 occ{std::sin(30 * d), 0, std::cos(30 * d)};

    const CuspFold edge = CountFacingAway(dir.file("edge_cab.dat"), occ);
    EXPECT_EQ(edge.judged, 400);
    EXPECT_EQ(edge.facingAway, 24);
    EXPECT_TRUE(CuspFoldsOver(edge));
    EXPECT_EQ(edge.patches, (std::vector<FoldPatch>{{24, 1.5, 5.5, true}}));
    std::string m = CuspFoldMessage(edge, occ);
    EXPECT_NE(m.find("24 of the cusp area's 400 nodes face away from the occlusal vector (30.0 "
                     "degrees from +z)"),
              std::string::npos)
        << m;
    EXPECT_NE(m.find("They lie in one patch: 24 nodes around x 1.5, y 5.5, along the edge of "
                     "the cusp area. Digitise the cusp area again with its edge inside the "
                     "patches"),
              std::string::npos)
        << m;

    const CuspFold redrawn = CountFacingAway(dir.file("redrawn_cab.dat"), occ);
    EXPECT_EQ(redrawn.judged, 320);
    EXPECT_EQ(redrawn.facingAway, 0);
    EXPECT_FALSE(CuspFoldsOver(redrawn));

    const CuspFold inner = CountFacingAway(dir.file("inner_cab.dat"), occ);
    EXPECT_EQ(inner.facingAway, 24);
    EXPECT_TRUE(CuspFoldsOver(inner));
    EXPECT_EQ(inner.patches, (std::vector<FoldPatch>{{24, 10.5, 9.5, false}}));
    m = CuspFoldMessage(inner, occ);
    EXPECT_NE(m.find("24 nodes around x 10.5, y 9.5, inside the cusp area. Most of them lie "
                     "inside the cusp area, where digitising the area again cannot leave them "
                     "out: the vector's tilt is the likelier cause. With the vector tilted "
                     "30.0 degrees from +z, every wall rising more steeply than 60.0 degrees "
                     "towards the side it leans to faces away from it. Find the occlusal vector "
                     "again"),
              std::string::npos)
        << m;
}

// A cone of slope 1 (its walls at 45 degrees) under a vector leaning 60 degrees towards
// +x: its wall rising towards +x faces away, a patch from the outline's edge up to the
// tip, nearly a third of the area, with beside the tip a node the scanner left blank.
// Neither lies along the edge: the refusal names the vector's tilt first, not a new outline.
TEST(CuspArea, AFoldAcrossTheCuspNamesTheVectorsTiltFirst) {
    TempDir dir;
    std::string s;
    for (int r = 0; r < 31; ++r)
        for (int c = 0; c < 31; ++c) {
            const double d = std::hypot(c - 15, r - 15);
            std::string z = d > 14 ? "1.70141e+38" : std::to_string(14 - d);
            if (c == 12 && r == 15) z = "1.70141e+38";  // the blank middle of a pit
            s += std::to_string(c) + " " + std::to_string(r) + " " + z + "\r\n";
        }
    dir.write("cone_cab.dat", s);
    const double d = 3.14159265358979 / 180;
    const CuspFold f =
        CountFacingAway(dir.file("cone_cab.dat"), {std::sin(60 * d), 0, std::cos(60 * d)});
    ASSERT_TRUE(CuspFoldsOver(f));
    ASSERT_FALSE(f.patches.empty());
    for (const FoldPatch& p : f.patches)
        EXPECT_FALSE(p.atEdge) << p.x << ", " << p.y;
    EXPECT_GT(f.patches[0].nodes * 4, f.judged);  // a quarter of the area, and more
    const std::string m = CuspFoldMessage(f, {std::sin(60 * d), 0, std::cos(60 * d)});
    EXPECT_EQ(m.find("along the edge"), std::string::npos) << m;
    EXPECT_NE(m.find("the vector's tilt is the likelier cause. With the vector tilted 60.0 "
                     "degrees from +z, every wall rising more steeply than 30.0 degrees"),
              std::string::npos)
        << m;
    EXPECT_LT(m.find("Find the occlusal vector again"), m.find("digitise the cusp area again"))
        << m;
}

TEST(ToothLength, ReadsTheOneNumberOrNamesTheFile) {
    TempDir dir;
    dir.write("t_tl.txt", " 7.5 \r\n");
    EXPECT_DOUBLE_EQ(ReadToothLength(dir.file("t_tl.txt")), 7.5);
    try {
        ReadToothLength(dir.file("u_tl.txt"));
        ADD_FAILURE();
    } catch (const UserError& e) {
        EXPECT_NE(std::string(e.what()).find("u_tl.txt"), std::string::npos);
    }
    dir.write("v_tl.txt", "length\r\n");
    EXPECT_THROW(ReadToothLength(dir.file("v_tl.txt")), UserError);
}

// Both tooth-length readers (the rake's number and the cusp volume's text) go through the
// line reader: a folder, a pipe, a device, a file of one endless line and a UTF-16 file
// are refused at once naming the file and the real cause, never read without end.
TEST(ToothLength, FoldersPipesDevicesAndNonTextAreRefusedNamingTheCause) {
    TempDir dir;
    ASSERT_EQ(::mkfifo(dir.file("p_tl.txt").c_str(), 0600), 0);
    std::filesystem::create_directory(dir.file("d_tl.txt"));
    dir.write("long_tl.txt", std::string(3 << 20, '7'));
    dir.write("utf16_tl.txt", std::string("\xFF\xFE" "7\0.\0" "5\0\r\0\n\0", 12));
    const struct {
        std::string path, cause;
    } cases[] = {
        {dir.file("d_tl.txt"), "folder"},
        {dir.file("p_tl.txt"), "pipe"},
        {"/dev/zero", "device"},
        {dir.file("long_tl.txt"), "longer than"},
        {dir.file("utf16_tl.txt"), "not a text file in a single-byte encoding (UTF-16?)"},
        {dir.file("none_tl.txt"), "is missing"},
    };
    for (const auto& c : cases) {
        for (int reader = 0; reader < 2; ++reader) {
            SCOPED_TRACE(c.path + (reader ? " (cusp volume)" : " (rake)"));
            try {
                if (reader == 0)
                    ReadToothLength(c.path);
                else
                    ReadCuspToothLengthText(c.path);
                ADD_FAILURE() << "accepted";
            } catch (const UserError& e) {
                const std::string m = e.what();
                EXPECT_NE(m.find(c.path), std::string::npos) << m;
                EXPECT_NE(m.find(c.cause), std::string::npos) << m;
            }
        }
    }
    dir.write("c_tl.txt", "\r\n ,  12.5,3\r\n");
    EXPECT_EQ(ReadCuspToothLengthText(dir.file("c_tl.txt")), "12.5");
    EXPECT_DOUBLE_EQ(ReadToothLength(dir.file("c_tl.txt")), 12.5);
}

}  // namespace
}  // namespace orv::test
