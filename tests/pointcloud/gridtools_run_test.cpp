// The point-cloud window's grid tools without the window: the built-in engine in process
// on an 11 x 9 plane grid over [0, 10] x [0, 8] in a temporary folder, in both dialects,
// the digitised points handed in.
#include <filesystem>
#include <set>

#include "engine/grid/gridfile.h"
#include "platform/core/errors.h"
#include "pointcloud/gridtools_run.h"
#include "support/blank_pattern.h"
#include "support/recording_feedback.h"
#include "surfer/surfer_fixture.h"

namespace orv::test {
namespace {

class PtGridRun : public SurferTest, public ::testing::WithParamInterface<int> {
  protected:
    // The base fixture's setup comes first; the dialect is then taken from the suite's parameter
    // before the engine is attached, and X.grd is written from plane.
    void SetUp() override {
        SurferTest::SetUp();
        UseVersion(GetParam());
        app = AttachSurfer(false);
        WritePlaneGrid("X.grd", plane);
    }
    // Bare file names in the temporary folder, as a set, so before-and-after listings compare
    // without regard to order.
    std::set<std::string> Files() const {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            names.insert(e.path().filename().string());
        return names;
    }
    SurferRef app;
    const Plane plane{};
    RecordingFeedback feedback;
};

// The square from (2.5, 1.5) to (7.5, 5.5) holds the nodes x 3..7, y 2..5.
TEST_P(PtGridRun, BlankOutsideOrInsideTheDigitisedArea) {
    // Four corners make the area; the blanking file's header still counts 5, followed by the
    // inside flag, 1 for inside and 0 for outside.
    const std::vector<XYPoint> square{{2.5, 1.5}, {7.5, 1.5}, {7.5, 5.5}, {2.5, 5.5}};
    for (bool inside : {false, true}) {
        SCOPED_TRACE(inside);
        // Cleared on each pass so the check below sees only this run's writes.
        feedback.written.clear();
        const PtBlankResult r = RunPtBlank(
            app, {.grid = dir.file("X.grd"), .dirBase = dir.file("X"), .area = square, .inside = inside},
            feedback);
        EXPECT_EQ(r.blankingFile, dir.file("Xblnpts.bln"));
        EXPECT_EQ(r.blankedGrid, dir.file("Xb.grd"));
        EXPECT_EQ(feedback.written, (std::vector<std::string>{r.blankingFile, r.blankedGrid}));
        EXPECT_EQ(dir.read("Xblnpts.bln").substr(0, 16), std::string(" 5            ") +
                                                             (inside ? "1" : "0") + "\r");
        // The two characters swap with the flag, so the side being blanked always shows '#'.
        // Columns 3..7 give 3 + 5 + 3 = 11 characters per row, and rows are listed from y = 8 down
        // to 0.
        const char in = inside ? '#' : '.', out = inside ? '.' : '#';
        const std::string outRow(11, out), inRow = std::string(3, out) + std::string(5, in) +
                                                   std::string(3, out);
        std::string want;
        for (int y = 8; y >= 0; --y)
            want += (y >= 2 && y <= 5 ? inRow : outRow) + "\n";
        EXPECT_EQ(BlankPattern(engine::ReadGridFile(r.blankedGrid)), want);
    }
}

TEST_P(PtGridRun, ExtractTheBoxAndEveryNthNode) {
    // A missing corners value extracts over the whole grid, and a missing step keeps every node;
    // the suffix in the output name records both.
    struct Case {
        std::optional<std::pair<XYPoint, XYPoint>> corners;
        std::optional<int> step;
        const char* out;
        double xMin, xMax, yMin, yMax;
        int cols, rows;
    } cases[] = {
        {std::pair{XYPoint{2.5, 1.5}, XYPoint{7.5, 5.5}}, 3, "Xer3.grd", 3, 6, 2, 5, 2, 2},
        {std::nullopt, 2, "Xr2.grd", 0, 10, 0, 8, 6, 5},
        // The second corner's y just below a node: the row beyond the box stays out.
        {std::pair{XYPoint{1.5, 0.5}, XYPoint{8.5, 5.9999999}}, std::nullopt, "Xe.grd", 2, 8, 1,
         5, 7, 5},
    };
    // First case: the box holds nodes x 3..7 and y 2..5, and step 3 keeps x 3, 6 and y 2, 5,
    // giving 2 x 2 nodes. Second case: step 2 over the whole grid keeps x 0, 2 … 10 and y 0, 2 …
    // 8, giving 6 x 5. Third case: x 2..8 and y 1..5, giving 7 x 5.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.out);
        feedback.written.clear();
        const PtExtractResult r = RunPtExtract(
            app, {.grid = dir.file("X.grd"), .dirBase = dir.file("X"), .corners = c.corners, .step = c.step},
            feedback);
        EXPECT_EQ(r.extractedGrid, dir.file(c.out));
        EXPECT_EQ(feedback.written, std::vector<std::string>{r.extractedGrid});
        const engine::Grid g = engine::ReadGridFile(r.extractedGrid);
        EXPECT_EQ(g.nCols, c.cols);
        EXPECT_EQ(g.nRows, c.rows);
        EXPECT_NEAR(g.xMin, c.xMin, 1e-9);
        EXPECT_NEAR(g.xMax, c.xMax, 1e-9);
        EXPECT_NEAR(g.yMin, c.yMin, 1e-9);
        EXPECT_NEAR(g.yMax, c.yMax, 1e-9);
        // Each kept node must equal the plane at its own coordinates, so this checks the values as
        // well as the shape.
        for (int row = 0; row < g.nRows; ++row)
            for (int k = 0; k < g.nCols; ++k)
                EXPECT_NEAR(g.at(k, row), plane(g.xMin + k * g.dx(), g.yMin + row * g.dy()), 1e-5);
    }
}

// Points that cannot make the area or the box are refused before anything is written; a
// stop in the engine's blanking leaves the blanking file, which the feedback names.
TEST_P(PtGridRun, RefusalsWriteNothingAndAStopSaysWhatStands) {
    const std::set<std::string> before = Files();
    // Two points cannot enclose an area.
    EXPECT_THROW(RunPtBlank(app, {.grid = dir.file("X.grd"), .dirBase = dir.file("X"),
                                  .area = {{2.5, 1.5}, {7.5, 5.5}},
                                  .inside = false},
                            feedback),
                 UserError);
    // The corners are given top-right first, which the corner check refuses.
    EXPECT_THROW(RunPtExtract(app, {.grid = dir.file("X.grd"), .dirBase = dir.file("X"),
                                    .corners = std::pair{XYPoint{7.5, 5.5}, XYPoint{2.5, 1.5}},
                                    .step = std::nullopt},
                              feedback),
                 UserError);
    EXPECT_EQ(Files(), before);
    EXPECT_TRUE(feedback.written.empty());

    // Here the area has three points and is accepted, but the feedback stops the run. The blanking
    // file is therefore written, and the blanked grid is not.
    feedback.StopAtReport(1);
    EXPECT_THROW(RunPtBlank(app, {.grid = dir.file("X.grd"), .dirBase = dir.file("X"),
                                  .area = {{2.5, 1.5}, {7.5, 1.5}, {7.5, 5.5}},
                                  .inside = false},
                            feedback),
                 OperationCancelled);
    EXPECT_FALSE(Files().count("Xb.grd"));
    EXPECT_EQ(feedback.written, std::vector<std::string>{dir.file("Xblnpts.bln")});
}

// Each test runs once per dialect, with 6 or 8 passed to UseVersion.
INSTANTIATE_TEST_SUITE_P(Dialects, PtGridRun, ::testing::Values(6, 8));

}  // namespace
}  // namespace orv::test
