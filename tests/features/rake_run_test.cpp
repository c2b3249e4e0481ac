// The rake angle pipelines without the window: the built-in engine in process on grids
// in a temporary folder, in both dialects, the digitised points handed in as the window
// hands them.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <utility>

#include "engine/grid/gridfile.h"
#include "features/rake_run.h"
#include "platform/core/errors.h"
#include "shared/numberline.h"
#include "support/recording_feedback.h"
#include "support/text_lines.h"
#include "surfer/surfer_fixture.h"

namespace orv::test {
namespace {

// The numbers of a table row or of a line in print zones.
std::vector<double> RakeNumbers(const std::string& line) {
    std::vector<double> v;
    EXPECT_TRUE(ParseNumberLine(line, v)) << line;
    return v;
}

class RakeRun : public SurferTest, public ::testing::WithParamInterface<int> {
  protected:
    void SetUp() override {
        SurferTest::SetUp();
        UseVersion(GetParam());
        app = AttachSurfer(false);
    }
    std::set<std::string> Files() const {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            names.insert(e.path().filename().string());
        return names;
    }
    // A text grid of z = f(x, y), `n` x `m` nodes `d` apart from the origin.
    std::string Grid(const std::string& name, int n, int m, double d,
                     const std::function<double(double, double)>& f) const {
        std::ofstream o(dir.file(name), std::ios::binary);
        o.precision(17);
        o << "DSAA\r\n"
          << n << " " << m << "\r\n0 " << (n - 1) * d << "\r\n0 " << (m - 1) * d
          << "\r\n-100 100\r\n";
        for (int r = 0; r < m; ++r) {
            for (int c = 0; c < n; ++c)
                o << f(c * d, r * d) << " ";
            o << "\r\n";
        }
        return dir.file(name);
    }
    RakeCuspAreaOptions CuspArea(const std::string& grid, const Vec3& occ) const {
        return {.gridPath = grid,
                .stem = dir.file("t1"),
                .digitFile = dir.file("digit1.dat"),
                .occ = occ,
                .spacing = std::nullopt};
    }

    SurferRef app;
    RecordingFeedback progress;
    // The four files of the cusp area, in the order they are told of.
    std::vector<std::string> AreaFiles() const {
        return {dir.file("t1_cap.dat"), dir.file("t1_cap.bln"), dir.file("t1_cab.dat"),
                dir.file("t1_cabtrs.dat")};
    }
};

// The plane z = 0.5 x - 0.25 y + 3 seen along +z: its nodes inside the outline, turned
// (here: as they are) and gridded at half the node spacing, or at the spacing typed.
TEST_P(RakeRun, CuspAreaIsBlankedTurnedAndGriddedAtTheSpacingAsked) {
    const std::string grid = WritePlaneGrid("t1.grd");
    dir.write("digit1.dat", "0.5,0.5\r\n6.5,0.5\r\n6.5,4.5\r\n0.5,4.5\r\n");
    struct Case {
        std::optional<NodeSpacing> typed;
        double dx, dy;
    };
    for (const Case& c : {Case{std::nullopt, 0.5, 0.5}, Case{NodeSpacing{0.25, 2}, 0.25, 2}}) {
        SCOPED_TRACE(c.dx);
        RakeCuspAreaOptions o = CuspArea(grid, {0, 0, 1});
        o.spacing = c.typed;
        RecordingFeedback feedback;
        const RakeCuspAreaResult r = RunRakeCuspArea(app, o, feedback);
        EXPECT_FALSE(r.foldsOver);
        EXPECT_EQ(r.fold.facingAway, 0);
        EXPECT_EQ(r.measured.dx, 1);
        EXPECT_EQ(r.measured.dy, 1);
        EXPECT_EQ(r.spacing.dx, c.dx);
        EXPECT_EQ(r.spacing.dy, c.dy);
        EXPECT_EQ(r.transGrid, dir.file("t1_cabtrs.grd"));
        EXPECT_EQ(feedback.stages, std::vector<std::string>{"Regridding the translated cusp area"});
        std::vector<std::string> written = AreaFiles();
        written.push_back(r.transGrid);
        EXPECT_EQ(feedback.written, written);
        EXPECT_EQ(dir.read("t1_cap.dat"), dir.read("digit1.dat"));
        EXPECT_EQ(SplitLines(dir.read("t1_cap.bln")).size(), 6u);  // the count, 4 + 1 vertices
        // The 6 x 4 nodes inside, each at its own place and height.
        const auto pts = SplitLines(dir.read("t1_cabtrs.dat"));
        ASSERT_EQ(pts.size(), 24u);
        for (const std::string& line : pts) {
            const auto v = RakeNumbers(line);
            ASSERT_EQ(v.size(), 3u);
            EXPECT_NEAR(v[2], 0.5 * v[0] - 0.25 * v[1] + 3, 1e-9) << line;
        }
        const engine::Grid g = engine::ReadGridFile(r.transGrid);
        EXPECT_NEAR((g.xMax - g.xMin) / (g.nCols - 1), c.dx, 1e-9);
        EXPECT_NEAR((g.yMax - g.yMin) / (g.nRows - 1), c.dy, 1e-9);
    }
}

// A cusp that folds over in the vector's frame, or a node spacing too fine for a default
// spacing: nothing is put beside the grid and nothing gridded.
TEST_P(RakeRun, ARefusedCuspAreaLeavesTheFolderAsItWas) {
    struct Case {
        const char* what;
        std::function<std::string()> grid;
        const char* outline;
        Vec3 occ;
        const char* message;  // empty: the result says the cusp folds over
    };
    const double tilt = std::sqrt(1 + 0.01);
    const Case cases[] = {
        // The facet's upward normal (-0.5, 0.25, 1) makes more than a right angle with a
        // vector leaning 84 degrees towards +x.
        {"folds over",
         [&] { return WritePlaneGrid("t1.grd"); },
         "0.5,0.5\r\n6.5,0.5\r\n6.5,4.5\r\n0.5,4.5\r\n",
         {1 / tilt, 0, 0.1 / tilt},
         ""},
        // Half of 0.0004 is 0 to three decimals.
        {"spacing too fine",
         [&] { return Grid("t1.grd", 11, 9, 0.0004, [](double x, double) { return 1000 * x; }); },
         "0.0002,0.0002\r\n0.0026,0.0002\r\n0.0026,0.0018\r\n0.0002,0.0018\r\n",
         {0, 0, 1},
         "gives no spacing for the translated grid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string grid = c.grid();
        dir.write("digit1.dat", c.outline);
        const std::set<std::string> before = Files();
        RecordingFeedback feedback;
        if (*c.message == '\0') {
            const RakeCuspAreaResult r = RunRakeCuspArea(app, CuspArea(grid, c.occ), feedback);
            EXPECT_TRUE(r.foldsOver);
            EXPECT_GT(r.fold.facingAway, 0);
            EXPECT_TRUE(r.transGrid.empty());
        } else {
            try {
                RunRakeCuspArea(app, CuspArea(grid, c.occ), feedback);
                ADD_FAILURE() << "not refused";
            } catch (const UserError& e) {
                EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            }
        }
        EXPECT_TRUE(feedback.stages.empty());
        EXPECT_TRUE(feedback.written.empty());
        EXPECT_EQ(Files(), before);
    }
}

// A run stopped in either part (Esc through the step's own feedback, while the grid is
// blanked or while the turned points are gridded), or whose gridding fails (a spacing
// that gives too many nodes), leaves the files of the run before it, its translated grid
// among them, as they were, nothing beside them, and tells of no file.
TEST_P(RakeRun, AStopOrAFailedGriddingLeavesTheEarlierRunWhole) {
    const std::string grid = WritePlaneGrid("t1.grd");
    dir.write("digit1.dat", "0.5,0.5\r\n6.5,0.5\r\n6.5,4.5\r\n0.5,4.5\r\n");
    {
        RecordingFeedback first;
        RunRakeCuspArea(app, CuspArea(grid, {0, 0, 1}), first);
    }
    // The next area a smaller one.
    dir.write("digit1.dat", "1.5,1.5\r\n4.5,1.5\r\n4.5,3.5\r\n1.5,3.5\r\n");
    const std::set<std::string> before = Files();
    ASSERT_TRUE(before.count("t1_cabtrs.grd"));
    std::map<std::string, std::string> earlier;
    for (const std::string& f : before)
        earlier[f] = dir.read(f);

    enum class Way { StopWhileBlanking, StopWhileGridding, GriddingFails };
    for (const auto& [way, what] : {std::pair{Way::StopWhileBlanking, "stop while blanking"},
                                    std::pair{Way::StopWhileGridding, "stop while gridding"},
                                    std::pair{Way::GriddingFails, "gridding fails"}}) {
        SCOPED_TRACE(what);
        RecordingFeedback step;
        if (way == Way::StopWhileBlanking) step.StopAtReport(1);
        if (way == Way::StopWhileGridding) step.StopAt("Regridding the translated cusp area");
        RakeCuspAreaOptions o = CuspArea(grid, {0, 0, 1});
        if (way == Way::GriddingFails) {
            o.spacing = NodeSpacing{1e-5, 1e-5};
            EXPECT_THROW(RunRakeCuspArea(app, o, step), UserError);
        } else {
            EXPECT_THROW(RunRakeCuspArea(app, o, step), OperationCancelled);
        }
        EXPECT_FALSE(step.reports.empty());
        EXPECT_EQ(step.stages.size(), way == Way::StopWhileBlanking ? 0u : 1u);
        EXPECT_TRUE(step.written.empty());
        EXPECT_EQ(Files(), before);
        for (const auto& [name, content] : earlier)
            EXPECT_TRUE(dir.read(name) == content) << name << " changed";
    }
}

// The plane z = 3 - 0.5 x as the translated grid; the crest runs along y through (2, 4)
// and the rake surface falls away from it towards +x, so every fit has the slope 0.5
// (height lost over distance from the crest).
TEST_P(RakeRun, RakeAngleOfEachPassAlongTheSliceAcrossTheCrest) {
    const std::string grid = WritePlaneGrid("t1_cabtrs.grd", {.a = -0.5, .b = 0, .c = 3});
    dir.write("digit2.dat", "2,4\r\n2,5\r\n3,4\r\n");
    const RakeSliceOptions o{.transGrid = grid,
                             .stem = dir.file("t1"),
                             .crestTag = "pacd_notch",
                             .digitFile = dir.file("digit2.dat"),
                             .points = {{2, 4}, {2, 5}, {3, 4}},
                             .passes = {FractionPass("2", "0.25"), MultiplePass("0.25", "8")}};
    const RakeSliceResult r = RunRakeSlice(app, o, progress);
    EXPECT_TRUE(r.warnings.empty());
    ASSERT_EQ(r.tables.size(), 2u);
    struct Pass {
        const char* tail;
        std::size_t rows;
        double step;
    };
    const Pass passes[] = {{"pacd_notch-f2", 4, 0.5}, {"pacd_notch-m0.25", 8, 0.25}};
    for (std::size_t i = 0; i < 2; ++i) {
        const std::string t = passes[i].tail;
        SCOPED_TRACE(t);
        EXPECT_EQ(r.tables[i], dir.file("t1_rksl" + t + "_rakeresults.csv"));
        EXPECT_EQ(dir.read("t1_rkpt" + t + ".dat"), dir.read("digit2.dat"));
        // From the crest point, twice the reach of 2 towards the rake surface.
        const auto line = SplitLines(dir.read("t1_rkpt" + t + ".bln"));
        ASSERT_EQ(line.size(), 3u);
        EXPECT_EQ(line[0], "2, 0");
        EXPECT_EQ(RakeNumbers(line[2])[0], 6);
        const auto table = SplitLines(dir.read(r.tables[i]));
        ASSERT_EQ(table.size(), passes[i].rows + 1);
        for (std::size_t k = 1; k < table.size(); ++k) {
            const auto v = RakeNumbers(table[k]);
            ASSERT_EQ(v.size(), 11u);
            EXPECT_NEAR(v[0], passes[i].step * static_cast<double>(k), 1e-12);
            EXPECT_NEAR(v[3], 0.5, 1e-9);
            EXPECT_NEAR(v[4], std::atan(0.5) * 180 / 3.14159265358979, 1e-6);
        }
    }
}

// The translated grid blank beyond x = 4, the slice reaching x = 16.
TEST_P(RakeRun, SliceIntoABlankPartIsMeasuredUpToItAndSaysSo) {
    const std::string grid =
        Grid("t1_cabtrs.grd", 11, 9, 1, [](double x, double) { return x > 4 ? 1.70141e38 : -x; });
    dir.write("digit2.dat", "0,4\r\n0,5\r\n1,4\r\n");
    const RakeSliceResult r = RunRakeSlice(app,
                                           {.transGrid = grid,
                                            .stem = dir.file("t1"),
                                            .crestTag = "hycd",
                                            .digitFile = dir.file("digit2.dat"),
                                            .points = {{0, 4}, {0, 5}, {1, 4}},
                                            .passes = {MultiplePass("1", "8")}},
                                           progress);
    EXPECT_NE(r.warnings.find("The slice " + dir.file("t1_rkslhycd-m1.dat") +
                              " reaches a blank part of the translated grid at row"),
              std::string::npos)
        << r.warnings;
    const auto table = SplitLines(dir.read("t1_rkslhycd-m1_rakeresults.csv"));
    // Eight steps of 1 asked; the profile ends at the blank, about 4 from the crest.
    ASSERT_GT(table.size(), 2u);
    EXPECT_LT(table.size(), 9u);
    for (std::size_t k = 1; k < table.size(); ++k)
        EXPECT_NEAR(RakeNumbers(table[k])[3], 1, 1e-9);
}

TEST_P(RakeRun, PointsThatGiveNoSliceAreRefusedBeforeAnyFileIsWritten) {
    const std::string grid = WritePlaneGrid("t1_cabtrs.grd");
    struct Case {
        std::vector<XYPoint> points;
        const char* message;
    };
    const Case cases[] = {
        {{{2, 4}, {2, 5}}, "Digitise three points on map"},
        {{{2, 4}, {2, 4}, {3, 4}}, "coincide"},
    };
    dir.write("digit2.dat", "2,4\r\n");
    const std::set<std::string> before = Files();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            RunRakeSlice(app,
                         {.transGrid = grid,
                          .stem = dir.file("t1"),
                          .crestTag = "pacd",
                          .digitFile = dir.file("digit2.dat"),
                          .points = c.points,
                          .passes = {MultiplePass("0.25", "8")}},
                         progress);
            ADD_FAILURE() << "not refused";
        } catch (const UserError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        EXPECT_EQ(Files(), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Dialects, RakeRun, ::testing::Values(6, 8),
                         [](const auto& info) { return "V" + std::to_string(info.param); });

}  // namespace
}  // namespace orv::test
