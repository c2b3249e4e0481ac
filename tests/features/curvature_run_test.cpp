// The curvature pipelines without the window: the built-in engine in process on grids in
// a temporary folder, in both dialects, the points handed in as a window would.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "engine/grid/gridfile.h"
#include "features/curvature_run.h"
#include "platform/core/errors.h"
#include "support/recording_feedback.h"
#include "support/tempdir.h"
#include "surfer/surfer_fixture.h"

namespace orv::test {
namespace {

constexpr double kCurvRunBlank = 1.70141e38;

class CurvatureRun : public SurferTest, public ::testing::WithParamInterface<int> {
  protected:
    void SetUp() override {
        SurferTest::SetUp();
        UseVersion(GetParam());
        app = AttachSurfer(false);
    }
    // A text grid of z = f(x, y) over [0, x1] x [0, y1], nodes one unit apart.
    std::string Grid(const std::string& name, const std::function<double(double, double)>& f,
                     int x1 = 10, int y1 = 8) {
        std::ofstream o(dir.file(name), std::ios::binary);
        o.precision(17);
        double lo = 1e300, hi = -1e300;
        for (int r = 0; r <= y1; ++r)
            for (int c = 0; c <= x1; ++c)
                if (f(c, r) < 1e37) {
                    lo = std::min(lo, f(c, r));
                    hi = std::max(hi, f(c, r));
                }
        o << "DSAA\r\n" << x1 + 1 << " " << y1 + 1 << "\r\n0 " << x1 << "\r\n0 " << y1 << "\r\n"
          << lo << " " << hi << "\r\n";
        for (int r = 0; r <= y1; ++r) {
            for (int c = 0; c <= x1; ++c)
                o << f(c, r) << " ";
            o << "\r\n";
        }
        return dir.file(name);
    }
    std::set<std::string> Files() const {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            names.insert(e.path().filename().string());
        return names;
    }
    // The node (c, r) of a grid file.
    static double Node(const engine::Grid& g, int c, int r) { return g.z[r * g.nCols + c]; }

    SurferRef app;
    RecordingFeedback progress;
};

// One pass of the 3 x 3 average with the centre weighed w over a spike of 12 at (5, 4):
// the spike keeps 12 w / (8 + w), each neighbour 12 / (8 + w); far off it stays 0. The
// engine's filter and the pass-by-pass smoothing (version 6) agree.
TEST_P(CurvatureRun, SmoothingWeighsTheCentreAndCountsThePasses) {
    const std::string src =
        Grid("t1.grd", [](double x, double y) { return x == 5 && y == 4 ? 12.0 : 0.0; });
    struct Case {
        double weight;
        int passes;
        double centre, side;  // after the passes, at (5, 4) and (6, 4)
    };
    const Case cases[] = {
        {4, 1, 4.0, 1.0},
        {1, 1, 12.0 / 9, 12.0 / 9},
        // Two passes of the plain mean: the centre gathers 1/9 of each of its nine
        // neighbours' 12/9 again.
        {1, 2, 12.0 / 9, 12.0 * 6 / 81},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weight);
        SCOPED_TRACE(c.passes);
        const std::string out = dir.file("t1s.grd");
        const CurvSmoothResult r = RunCurvSmooth(
            app,
            {.sourceGrid = src, .out = out, .passes = c.passes, .size = 3, .weight = c.weight},
            progress);
        EXPECT_EQ(r.topoGrid, out);
        const engine::Grid g = engine::ReadGridFile(out);
        EXPECT_NEAR(Node(g, 5, 4), c.centre, 1e-5);
        EXPECT_NEAR(Node(g, 6, 4), c.side, 1e-5);
        EXPECT_NEAR(Node(g, 0, 0), 0.0, 1e-12);
        // The kernel goes to the engine's filter only; nothing is left beside the grids.
        if (GetParam() == 8)
            EXPECT_EQ(r.kernel, (std::vector<double>{1, 1, 1, 1, c.weight, 1, 1, 1, 1}));
        else
            EXPECT_TRUE(r.kernel.empty());
        EXPECT_EQ(Files(), (std::set<std::string>{"t1.grd", "t1s.grd"}));
    }
}

TEST_P(CurvatureRun, ASmoothingStoppedBeforeItsFirstPassWritesNothing) {
    const std::string src = Grid("t1.grd", [](double x, double) { return x; });
    progress.Cancel();
    EXPECT_THROW(RunCurvSmooth(app,
                               {.sourceGrid = src,
                                .out = dir.file("t1s.grd"),
                                .passes = 3,
                                .size = 3,
                                .weight = 4},
                               progress),
                 OperationCancelled);
    EXPECT_EQ(Files(), std::set<std::string>{"t1.grd"});
}

// Directions 0, 70 and 140 degrees on a surface whose twist changes sign across y = 4, so
// that it curves most at 140 degrees in some places and at 70 in others: the result is the largest of the directional curvatures
// node by node, the last direction included, and the intermediate grids stay out of the
// grid's folder.
TEST_P(CurvatureRun, CurvatureIsTheLargestOverEveryDirection) {
    const std::string topo =
        Grid("t1.grd", [](double x, double y) { return x * (y - 4) * (y - 4) / 10; });
    const std::string out = dir.file("t1_curv70.grd");
    RunCurvDirections(app, {.topoGrid = topo, .out = out, .steps = {.d = 70, .K = 2}}, progress);
    EXPECT_EQ(Files(), (std::set<std::string>{"t1.grd", "t1_curv70.grd"}));
    const engine::Grid g = engine::ReadGridFile(out);

    // Each direction against 0 alone (a run of K = 1 is the larger of 0 and d), in a
    // folder of the test's own.
    TempDir own;
    std::vector<engine::Grid> each;
    for (const double d : {0.0, 70.0, 140.0}) {
        const std::string one = own.file(std::to_string(static_cast<int>(d)) + ".grd");
        RunCurvDirections(app, {.topoGrid = topo, .out = one, .steps = {.d = d, .K = 1}},
                          progress);
        each.push_back(engine::ReadGridFile(one));
    }
    int lastWins = 0, middleWins = 0;
    for (std::size_t i = 0; i < g.z.size(); ++i) {
        const double want = std::max({each[0].z[i], each[1].z[i], each[2].z[i]});
        if (want > 1e37) {
            EXPECT_GT(g.z[i], 1e37) << i;
            continue;
        }
        EXPECT_NEAR(g.z[i], want, 1e-6) << i;
        if (each[2].z[i] > each[1].z[i] + 1e-6) ++lastWins;
        if (each[1].z[i] > each[2].z[i] + 1e-6) ++middleWins;
    }
    EXPECT_GT(lastWins, 0) << "the last direction should decide some nodes";
    EXPECT_GT(middleWins, 0) << "the middle direction should decide some nodes";

    // Stopped: no result under the final name.
    progress.Cancel();
    std::filesystem::remove(out);
    EXPECT_THROW(RunCurvDirections(app, {.topoGrid = topo, .out = out, .steps = {.d = 70, .K = 2}},
                                   progress),
                 OperationCancelled);
    EXPECT_EQ(Files(), std::set<std::string>{"t1.grd"});
}

// The crest along y = 4 from x = 0 to 10 over a flat tooth with curvature x / 100.
TEST_P(CurvatureRun, CrestSliceRowsAndRefusals) {
    const std::string topo = Grid("t1.grd", [](double, double) { return 1.0; });
    const std::string curv = Grid("t1c.grd", [](double x, double) { return x / 100; });
    const std::vector<XYPoint> crest{{0, 4}, {10, 4}};
    const std::string tag = dir.file("t11.0");
    const CrestSliceResult r = RunCrestSlice(
        app, {.topoGrid = topo, .curvGrid = curv, .tag = tag, .points = crest}, progress);
    // The crest as one open line of its two points.
    const std::string bln = dir.read("t11.0.bln");
    EXPECT_EQ(std::count(bln.begin(), bln.end(), '\n'), 3) << bln;
    ASSERT_EQ(r.rows.size(), 11u);
    for (std::size_t i = 0; i < r.rows.size(); ++i) {
        EXPECT_NEAR(r.rows[i].x, static_cast<double>(i), 1e-9);
        EXPECT_NEAR(r.rows[i].y, 4, 1e-9);
        EXPECT_NEAR(r.rows[i].z, 1, 1e-9);
        EXPECT_NEAR(r.rows[i].curv, i / 100.0, 1e-9);
        EXPECT_FALSE(r.rows[i].blank);
    }
    EXPECT_NEAR(r.extent.min, 0, 1e-12);
    EXPECT_NEAR(r.extent.max, 0.1, 1e-12);
    EXPECT_TRUE(std::filesystem::exists(tag + "ts.dat"));
    EXPECT_TRUE(std::filesystem::exists(tag + "cs.dat"));

    struct Refused {
        const char* name;
        std::function<std::string()> write;  // the curvature grid
        const char* message;
    };
    const Refused refused[] = {
        {"the same extent with half the nodes a side",
         [&] {
             std::string rows;
             for (int r = 0; r < 5; ++r)
                 rows += "0 0.2 0.4 0.6 0.8 1\r\n";
             dir.write("half.grd", "DSAA\r\n6 5\r\n0 10\r\n0 8\r\n0 1\r\n" + rows);
             return dir.file("half.grd");
         },
         "the two grids must have the same nodes"},
        {"blank but for a node off the crest",
         [&] { return Grid("blank.grd", [](double x, double y) {
                   return x + y == 0 ? 0.0 : kCurvRunBlank;
               }); },
         "lies on blank nodes only"},
    };
    for (const Refused& c : refused) {
        SCOPED_TRACE(c.name);
        const std::string other = c.write();
        try {
            RunCrestSlice(app, {.topoGrid = topo, .curvGrid = other, .tag = tag, .points = crest},
                          progress);
            ADD_FAILURE() << "not refused";
        } catch (const UserError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

// The square of side 4 from the corner (2, 2) (4000 micrometres on a grid in millimetres)
// holds the 25 nodes x, y = 2 .. 6 (mean 0.04); the irregular area (1, 1) - (5, 5) the
// nodes 1 .. 5 (mean 0.03) over a flat tooth at height 1: planar and surface area 16.
// The run writes each area's outline: the square's from its corner file, the irregular
// one closed from the digitised points. Each run tells every file it writes, in order.
TEST_P(CurvatureRun, AreaStatisticsForSquareAndIrregularAreas) {
    const std::string topo = Grid("t1.grd", [](double, double) { return 1.0; });
    const std::string curv = Grid("t1c.grd", [](double x, double) { return x / 100; });
    dir.write("sq.dat", "2,2\r\n");
    const AreaCurvOptions square{.topoGrid = topo,
                                 .curvGrid = curv,
                                 .tag = dir.file("sq"),
                                 .square = true,
                                 .side = 4000,
                                 .unitFactor = 0.001,
                                 .digitFile = {},
                                 .blankedTopo = {},
                                 .volumeReport = {}};
    const AreaCurvResult s = *RunAreaCurvature(app, square, progress);
    EXPECT_EQ(dir.read("sq.bln"), SquareBlanking(2, 2, 4));
    EXPECT_NEAR(*s.stats.mean, 0.04, 1e-12);
    EXPECT_NEAR(*s.stats.sd, std::sqrt(5 * 0.001 / 24), 1e-12);
    EXPECT_EQ(s.table, SquareAreaTable(s.stats, 4000));
    EXPECT_EQ(dir.read("sq_curvaresults.csv"), s.table);
    const std::string kept = dir.read("sqoutstr.dat");
    EXPECT_EQ(std::count(kept.begin(), kept.end(), '\n'), 25);
    EXPECT_FALSE(std::filesystem::exists(dir.file("volume.dat")));
    EXPECT_EQ(progress.written,
              (std::vector<std::string>{dir.file("sq.bln"), dir.file("sqout.dat"),
                                        dir.file("sqoutstr.dat"),
                                        dir.file("sq_curvaresults.csv")}));
    progress.written.clear();

    dir.write("digit.dat", "1,1\r\n5,1\r\n5,5\r\n1,5\r\n");
    const AreaCurvOptions irregular{.topoGrid = topo,
                                    .curvGrid = curv,
                                    .tag = dir.file("ir"),
                                    .square = false,
                                    .side = 0,
                                    .unitFactor = 1,
                                    .digitFile = dir.file("digit.dat"),
                                    .blankedTopo = dir.file("t1_tiac-Aout.grd"),
                                    .volumeReport = dir.file("volume.dat")};
    const AreaCurvResult i = *RunAreaCurvature(app, irregular, progress);
    EXPECT_EQ(dir.read("ir.dat"), dir.read("digit.dat"));
    const std::string bln = dir.read("ir.bln");
    EXPECT_EQ(std::count(bln.begin(), bln.end(), '\n'), 6) << bln;  // the count, 4 + 1 points
    EXPECT_NEAR(*i.stats.mean, 0.03, 1e-12);
    EXPECT_NEAR(i.planar, 16, 1e-9);
    EXPECT_NEAR(i.surface, 16, 1e-9);
    EXPECT_EQ(i.table, IrregularAreaTable(i.stats, 16, 16));
    EXPECT_EQ(dir.read("ir_curvaresults.csv"), i.table);
    EXPECT_TRUE(std::filesystem::exists(dir.file("t1_tiac-Aout.grd")));
    EXPECT_EQ(progress.written,
              (std::vector<std::string>{dir.file("ir.dat"), dir.file("ir.bln"),
                                        dir.file("irout.dat"), dir.file("t1_tiac-Aout.grd"),
                                        dir.file("volume.dat"), dir.file("iroutstr.dat"),
                                        dir.file("ir_curvaresults.csv")}));

    // An empty corner file, or two digitised points, outline nothing: refused naming the
    // file, before any engine call.
    dir.write("empty.dat", "");
    AreaCurvOptions noCorner = square;
    noCorner.tag = dir.file("empty");
    dir.write("two.dat", "1,1\r\n5,5\r\n");
    AreaCurvOptions twoPoints = irregular;
    twoPoints.tag = dir.file("tw");
    twoPoints.digitFile = dir.file("two.dat");
    for (const auto& [o, file] : {std::pair{noCorner, dir.file("empty.dat")},
                                  std::pair{twoPoints, dir.file("two.dat")}}) {
        try {
            RunAreaCurvature(app, o, progress);
            ADD_FAILURE() << "not refused";
        } catch (const UserError& e) {
            EXPECT_NE(std::string(e.what()).find(file), std::string::npos) << e.what();
        }
        EXPECT_FALSE(std::filesystem::exists(o.tag + "out.dat"));
    }
}

// The crest table from the rows of a slice: four rows one unit apart with curvatures
// 0.015, 0.035, 0.025, -0.005 under the top 0.04 in steps of 0.01. Boxes left empty or at
// 0, and counts out of range, are refused before the table is written.
TEST(CrestCurvatureRun, TableOfTheSliceAndRefusals) {
    TempDir dir;
    RecordingFeedback progress;
    std::vector<CrestRow> rows;
    const double curv[] = {0.015, 0.035, 0.025, -0.005};
    for (int k = 0; k < 4; ++k)
        rows.push_back({static_cast<double>(k), 0, 0, static_cast<double>(k), curv[k], false});
    CrestCurvatureOptions o{.rows = rows,
                            .extent = {-0.005, 0.035},
                            .top = 0.04,
                            .count = 4,
                            .step = 0.01,
                            .table = dir.file("t1prpac1.0_curvslresults.csv")};
    EXPECT_EQ(RunCrestCurvature(o, progress).intervals, 4);
    EXPECT_EQ(dir.read("t1prpac1.0_curvslresults.csv"),
              CrestCurvatureTable(rows, -0.005, 0.035, 0.04, 4, 0.01));
    EXPECT_EQ(progress.written, std::vector<std::string>{o.table});
    std::filesystem::remove(o.table);

    struct Case {
        const char* what;
        std::optional<double> top, count, step;
        const char* message;
    };
    const Case cases[] = {
        {"no top", std::nullopt, 4, 0.01, "Error - Enter all values"},
        {"a step of 0", 0.04, 4, 0, "Error - Enter all values"},
        {"no intervals", 0.04, 0, 0.01, "Error - Enter all values"},
        {"too many intervals", 0.04, 100001, 0.01, "No. of intervals must be"},
        {"a count that rounds to 0", 0.04, 0.5, 0.01, "No. of intervals must be"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CrestCurvatureOptions bad = o;
        bad.top = c.top;
        bad.count = c.count;
        bad.step = c.step;
        try {
            RunCrestCurvature(bad, progress);
            ADD_FAILURE() << "not refused";
        } catch (const UserError& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
            EXPECT_EQ(e.title(), "Values");
        }
        EXPECT_FALSE(std::filesystem::exists(o.table));
    }
}

// A square's side, and the one an alternation measures next, are checked on the curvature
// grid's node spacing (one unit here) before the user is asked for the corner; the
// spacing read is handed back for the next run. A Cancel at the prompt ends the run with
// nothing more written.
TEST_P(CurvatureRun, SquareSidesAreCheckedBeforeTheCornerIsAsked) {
    const std::string topo = Grid("t1.grd", [](double, double) { return 1.0; });
    const std::string curv = Grid("t1c.grd", [](double x, double) { return x / 100; });
    int asked = 0;
    bool answer = true;
    AreaCurvOptions o{.topoGrid = topo,
                      .curvGrid = curv,
                      .tag = dir.file("sq"),
                      .square = true,
                      .side = 4000,
                      .unitFactor = 0.001,
                      .sides = {"4000", "3000"},
                      .unitName = "mm",
                      .digitise = [&](RunFeedback& f) {
                          ++asked;
                          if (!answer) return false;
                          dir.write("sq.dat", "2,2\r\n");
                          f.Wrote(dir.file("sq.dat"));
                          return true;
                      }};
    const auto r = RunAreaCurvature(app, o, progress);
    ASSERT_TRUE(r);
    EXPECT_EQ(asked, 1);
    ASSERT_TRUE(r->spacing);
    EXPECT_EQ(r->spacing->dx, 1);
    EXPECT_EQ(r->spacing->dy, 1);
    EXPECT_EQ(progress.written.front(), dir.file("sq.dat"));

    struct Case {
        const char* what;
        std::vector<std::string> sides;
        std::optional<CurvGridSpacing> spacing;
        const char* refusal;  // nullptr: asked, and cancelled
    };
    const Case cases[] = {
        {"this side", {"2500", "4000"}, std::nullopt, "A square of side 2500 \u00b5m on the grid "},
        {"the next side", {"4000", "2000"}, CurvGridSpacing{1, 1}, "A square of side 2000 \u00b5m"},
        {"a finer spacing handed in", {"2500"}, CurvGridSpacing{0.5, 0.5}, nullptr},
    };
    answer = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(dir.file("sq.dat"));
        asked = 0;
        progress.written.clear();
        o.sides = c.sides;
        o.spacing = c.spacing;
        try {
            EXPECT_FALSE(RunAreaCurvature(app, o, progress));
            EXPECT_EQ(c.refusal, nullptr) << "not refused";
            EXPECT_EQ(asked, 1);
        } catch (const UserError& e) {
            ASSERT_NE(c.refusal, nullptr) << e.what();
            EXPECT_EQ(std::string(e.what()).rfind(c.refusal, 0), 0u) << e.what();
            EXPECT_EQ(asked, 0);
        }
        EXPECT_TRUE(progress.written.empty());
        EXPECT_FALSE(std::filesystem::exists(dir.file("sq.dat")));
    }
}

// Along the occlusal vector at 45 degrees the bowl z = 0.1 (x - 5)^2 + 0.05 (y - 4)^2 has
// the profile's second derivative (0.2 + 0.1) / 2 at its level bottom: -0.15, concave.
TEST_P(CurvatureRun, CurvatureAlongTheOcclusalAngle) {
    const std::string topo = Grid("t1.grd", [](double x, double y) {
        return 0.1 * (x - 5) * (x - 5) + 0.05 * (y - 4) * (y - 4);
    });
    RecordingFeedback feedback;
    RunOcclusalAngleCurvature(app, {.topoGrid = topo, .out = dir.file("ov.grd"), .degrees = 45},
                              feedback);
    EXPECT_EQ(feedback.written, std::vector<std::string>{dir.file("ov.grd")});
    const engine::Grid g = engine::ReadGridFile(dir.file("ov.grd"));
    EXPECT_NEAR(g.at(5, 4), -0.15, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Dialects, CurvatureRun, ::testing::Values(6, 8),
                         [](const auto& info) { return "V" + std::to_string(info.param); });

}  // namespace
}  // namespace orv::test
