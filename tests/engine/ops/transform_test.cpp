// Moving, turning and mirroring grids: the sense of a turn on a grid that is not
// symmetric, exact round trips through files, offsets that leave the values alone.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>

#include "engine/grid/gridfile.h"
#include "engine/ops/convert.h"
#include "engine/ops/transform.h"
#include "support/tempdir.h"

using namespace orv::engine;
using orv::test::TempDir;

namespace {

// 4 columns over x 1.3 .. 2.9 and 3 rows over y -0.7 .. 1.1 (different spacings), every
// value different, one node blank: no turn or mirror maps it onto itself.
Grid Asymmetric() {
    Grid g(4, 3, 1.3, 2.9, -0.7, 1.1, 0.0);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            g.at(c, r) = 10 * c + r + 0.125;
    g.at(3, 0) = kBlank;
    return g;
}

std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const EngineError& e) {
        return e.what();
    }
    return "";
}

}  // namespace

// A clockwise quarter turn (-90) takes the lower-left corner to the upper left, the
// lower right to the lower left; every node's value goes with its point turned about the
// origin.
TEST(GridTransform, TurnsAreAboutTheOriginCounterclockwisePositive) {
    const Grid g = Asymmetric();
    const Grid cw = RotateGrid(g, -90);
    ASSERT_EQ(cw.nCols, 3);
    ASSERT_EQ(cw.nRows, 4);
    EXPECT_EQ(cw.xMin, -0.7);
    EXPECT_EQ(cw.xMax, 1.1);
    EXPECT_EQ(cw.yMin, -2.9);
    EXPECT_EQ(cw.yMax, -1.3);
    EXPECT_EQ(cw.at(0, 3), g.at(0, 0)) << "lower left goes to upper left";
    EXPECT_EQ(cw.at(0, 0), g.at(3, 0)) << "lower right goes to lower left";
    EXPECT_EQ(cw.at(2, 0), g.at(3, 2)) << "upper right goes to lower right";

    struct Case {
        double degrees;
        double c, s;  // cos and sin of the turn
    } cases[] = {{-90, 0, -1}, {-180, -1, 0}, {-270, 0, 1}, {90, 0, 1}, {180, -1, 0},
                 {270, 0, -1}, {-450, 0, -1}, {360, 1, 0},  {0, 1, 0}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.degrees);
        const Grid t = RotateGrid(g, k.degrees);
        ASSERT_EQ(t.z.size(), g.z.size());
        for (int r = 0; r < g.nRows; ++r)
            for (int c = 0; c < g.nCols; ++c) {
                const double x = g.X(c), y = g.Y(r);
                const double tx = k.c * x - k.s * y, ty = k.s * x + k.c * y;
                const int tc = static_cast<int>(std::lround((tx - t.xMin) / t.dx()));
                const int tr = static_cast<int>(std::lround((ty - t.yMin) / t.dy()));
                ASSERT_NEAR(t.X(tc), tx, 1e-12);
                ASSERT_NEAR(t.Y(tr), ty, 1e-12);
                EXPECT_EQ(t.at(tc, tr), g.at(c, r)) << c << "," << r;
            }
    }
    EXPECT_NE(ErrorOf([&] { RotateGrid(g, 45); }).find("quarter turns"), std::string::npos);
}

TEST(GridTransform, MirrorsReverseColumnsOrRowsOverTheSameExtent) {
    const Grid g = Asymmetric();
    const Grid mx = MirrorGridX(g), my = MirrorGridY(g);
    for (const Grid* m : {&mx, &my}) {
        EXPECT_EQ(m->xMin, g.xMin);
        EXPECT_EQ(m->xMax, g.xMax);
        EXPECT_EQ(m->yMin, g.yMin);
        EXPECT_EQ(m->yMax, g.yMax);
    }
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(mx.at(c, r), g.at(3 - c, r));
            EXPECT_EQ(my.at(c, r), g.at(c, 2 - r));
        }
}

// Through the files each call writes: four quarter turns, two half turns, a turn and
// its reverse, two mirrors give the first file again byte for byte. The float32 layout
// stores the extent, which a turn only negates and swaps, so any geometry comes back.
// The tagged layout stores the lower-left node and the spacing, and a turn's new
// lower-left node is the old far node (-xMax), which the reader computes as
// xMin + spacing * (nCols - 1): exact for coordinates on a binary lattice (here steps of
// 1/8 from -1.25), within one unit of the last digit of that corner otherwise. The
// mirrors keep every geometry in both layouts, including a spacing such as 0.1 that the
// extent does not give back exactly.
TEST(GridTransform, RoundTripsThroughFilesGiveTheInputBackByteForByte) {
    TempDir t;
    Grid lattice = Asymmetric();
    lattice.xMin = -1.25, lattice.xMax = -0.875, lattice.yMin = 0.5, lattice.yMax = 1.5;
    for (auto [f, g] :
         {std::pair{GridFormat::DSRB, lattice}, std::pair{GridFormat::DSBB, Asymmetric()},
          std::pair{GridFormat::DSAA, Asymmetric()}}) {
        SCOPED_TRACE(static_cast<int>(f));
        GridOutput out{false, f};
        WriteGridFile(t.file("in.grd"), g, f);
        const std::string original = t.read("in.grd");
        auto run = [&](const std::vector<TransformArgs>& steps) {
            std::string from = t.file("in.grd");
            int k = 0;
            for (TransformArgs a : steps) {
                a.InGrid = from;
                a.OutGrid = t.file("step" + std::to_string(++k) + ".grd");
                a.out = out;
                GridTransform(a);
                from = a.OutGrid;
            }
            return t.read("step" + std::to_string(k) + ".grd");
        };
        TransformArgs cw{.Operation = kTransformRotate, .Rotation = -90};
        TransformArgs ccw{.Operation = kTransformRotate, .Rotation = -270};
        TransformArgs half{.Operation = kTransformRotate, .Rotation = -180};
        TransformArgs mx{.Operation = kTransformMirrorX};
        TransformArgs my{.Operation = kTransformMirrorY};
        EXPECT_EQ(run({cw, cw, cw, cw}), original);
        EXPECT_EQ(run({ccw, ccw, ccw, ccw}), original);
        EXPECT_EQ(run({half, half}), original);
        EXPECT_EQ(run({cw, ccw}), original);
        EXPECT_EQ(run({mx, mx}), original);
        EXPECT_EQ(run({my, my}), original);
        EXPECT_NE(run({cw}), original);
        EXPECT_NE(run({mx}), original);
    }
    // A tagged grid with a spacing of 0.1 written by another program: mirrors keep it.
    Grid tenth(4, 3, 0.3, 0.3 + 0.1 * 3, 2.7, 2.7 + 0.1 * 2, 1.0);
    tenth.xStep = tenth.yStep = 0.1;
    tenth.z[5] = 7;
    WriteGridFile(t.file("in.grd"), tenth, GridFormat::DSRB);
    const std::string original = t.read("in.grd");
    for (int op : {kTransformMirrorX, kTransformMirrorY}) {
        GridTransform({.InGrid = t.file("in.grd"), .Operation = op, .OutGrid = t.file("m1.grd")});
        GridTransform({.InGrid = t.file("m1.grd"), .Operation = op, .OutGrid = t.file("m2.grd")});
        EXPECT_EQ(t.read("m2.grd"), original) << op;
    }
}

TEST(GridTransform, OffsetMovesOnlyTheGeometry) {
    TempDir t;
    const Grid g = Asymmetric();
    WriteGridFile(t.file("in.grd"), g, GridFormat::DSRB);
    GridTransform({.InGrid = t.file("in.grd"),
                   .Operation = kTransformOffset,
                   .XOffset = -1.3,
                   .YOffset = 0.7,
                   .OutGrid = t.file("out.grd")});
    const Grid o = ReadGridFile(t.file("out.grd"));
    EXPECT_EQ(o.z, g.z);
    ASSERT_EQ(o.nCols, 4);
    ASSERT_EQ(o.nRows, 3);
    EXPECT_NEAR(o.xMin, 0, 1e-15);
    EXPECT_NEAR(o.xMax, 1.6, 1e-12);
    EXPECT_NEAR(o.yMin, 0, 1e-15);
    EXPECT_NEAR(o.yMax, 1.8, 1e-12);
}

TEST(GridTransform, XYZOutputListsTheMirroredNodes) {
    TempDir t;
    Grid g(2, 2, 0, 1, 0, 1, 0.0);
    g.z = {1, 2, 3, 4};
    WriteGridFile(t.file("in.grd"), g, GridFormat::DSRB);
    GridTransform({.InGrid = t.file("in.grd"),
                   .Operation = kTransformMirrorY,
                   .OutGrid = t.file("mir.dat"),
                   .out = {true, GridFormat::DSRB}});
    EXPECT_EQ(t.read("mir.dat"), "0 0 3\r\n1 0 4\r\n0 1 1\r\n1 1 2\r\n");
}

TEST(GridTransform, UnknownOperationsAndTurnsAreRefusedBeforeAnythingIsWritten) {
    TempDir t;
    WriteGridFile(t.file("in.grd"), Asymmetric(), GridFormat::DSRB);
    t.write("text.grd", "not a grid\n");
    struct Case {
        TransformArgs a;
        const char* mention;
    } cases[] = {
        {{.Operation = 0}, "operation 0"},
        {{.Operation = 6}, "operation 6"},
        {{.Operation = kTransformScale}, "scale"},
        {{.Operation = kTransformRotate, .Rotation = -45}, "Rotation -45"},
        {{.Operation = kTransformOffset, .XOffset = NAN}, "finite"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.mention);
        c.a.InGrid = t.file("in.grd");
        c.a.OutGrid = t.file("out.grd");
        EXPECT_NE(ErrorOf([&] { GridTransform(c.a); }).find(c.mention), std::string::npos);
    }
    TransformArgs notGrid{
        .InGrid = t.file("text.grd"), .Operation = kTransformMirrorX, .OutGrid = t.file("out.grd")};
    EXPECT_NE(ErrorOf([&] { GridTransform(notGrid); }).find("text.grd"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(t.file("out.grd")));
}
