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
#include "support/engine_error.h"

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

using orv::test::ErrorOf;

}  // namespace

// A clockwise quarter turn (-90) takes the lower-left corner to the upper left, the
// lower right to the lower left; the turned grid keeps its lower-left corner and swaps
// its spacings. Every node's value goes with its point turned about the corner.
TEST(GridTransform, TurnsAreInPlaceCounterclockwisePositive) {
    const Grid g = Asymmetric();  // spacing 0.533.. in x, 0.9 in y
    const Grid cw = RotateGrid(g, -90);
    ASSERT_EQ(cw.nCols, 3);
    ASSERT_EQ(cw.nRows, 4);
    EXPECT_EQ(cw.xMin, 1.3);
    EXPECT_NEAR(cw.xMax, 1.3 + 1.8, 1e-12);
    EXPECT_EQ(cw.yMin, -0.7);
    EXPECT_NEAR(cw.yMax, -0.7 + 1.6, 1e-12);
    EXPECT_EQ(cw.at(0, 3), g.at(0, 0)) << "lower left goes to upper left";
    EXPECT_EQ(cw.at(0, 0), g.at(3, 0)) << "lower right goes to lower left";
    EXPECT_EQ(cw.at(2, 0), g.at(3, 2)) << "upper right goes to lower right";

    // Offsets (u, v) from the lower-left corner, W and H the grid's width and height.
    const double W = g.xMax - g.xMin, H = g.yMax - g.yMin;
    struct Case {
        double degrees;
        std::function<std::pair<double, double>(double u, double v)> turn;
    } cases[] = {
        {-90,
         [&](double u, double v) {
             return std::pair{v, W - u};
         }},
        {-180,
         [&](double u, double v) {
             return std::pair{W - u, H - v};
         }},
        {-270,
         [&](double u, double v) {
             return std::pair{H - v, u};
         }},
        {90,
         [&](double u, double v) {
             return std::pair{H - v, u};
         }},
        {180,
         [&](double u, double v) {
             return std::pair{W - u, H - v};
         }},
        {270,
         [&](double u, double v) {
             return std::pair{v, W - u};
         }},
        {-450,
         [&](double u, double v) {
             return std::pair{v, W - u};
         }},
        {360,
         [&](double u, double v) {
             return std::pair{u, v};
         }},
        {0,
         [&](double u, double v) {
             return std::pair{u, v};
         }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.degrees);
        const Grid t = RotateGrid(g, k.degrees);
        ASSERT_EQ(t.z.size(), g.z.size());
        EXPECT_EQ(t.xMin, g.xMin);
        EXPECT_EQ(t.yMin, g.yMin);
        for (int r = 0; r < g.nRows; ++r)
            for (int c = 0; c < g.nCols; ++c) {
                const auto [tu, tv] = k.turn(g.X(c) - g.xMin, g.Y(r) - g.yMin);
                const int tc = static_cast<int>(std::lround(tu / t.dx()));
                const int tr = static_cast<int>(std::lround(tv / t.dy()));
                ASSERT_NEAR(t.X(tc) - t.xMin, tu, 1e-12);
                ASSERT_NEAR(t.Y(tr) - t.yMin, tv, 1e-12);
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
// its reverse, two mirrors give the first file again byte for byte. The tagged layout
// stores the lower-left node and the spacings, which turns and mirrors keep, so any
// geometry comes back, also a spacing such as 0.1 that the extent does not give back
// exactly. Layouts that store the extent get the far edges of a quarter turn from the
// spacing: exact for coordinates on a binary lattice (here steps of 1/8).
TEST(GridTransform, RoundTripsThroughFilesGiveTheInputBackByteForByte) {
    TempDir t;
    Grid lattice = Asymmetric();
    lattice.xMin = -1.25, lattice.xMax = -0.875, lattice.yMin = 0.5, lattice.yMax = 1.5;
    Grid tenth = Asymmetric();  // as another program writes it: spacing 0.1 stored
    tenth.xMin = 0.3, tenth.xMax = 0.3 + 0.1 * 3, tenth.yMin = 2.7, tenth.yMax = 2.7 + 0.1 * 2;
    tenth.xStep = tenth.yStep = 0.1;
    for (auto [f, g] :
         {std::pair{GridFormat::DSRB, Asymmetric()}, std::pair{GridFormat::DSRB, tenth},
          std::pair{GridFormat::DSBB, lattice}, std::pair{GridFormat::DSAA, lattice}}) {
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
