// The groove profile without the window: the built-in engine in process on a grid in a
// temporary folder, in both dialects, the digitised points handed in.
#include <cmath>
#include <fstream>

#include "features/relief.h"
#include "platform/core/errors.h"
#include "support/recording_feedback.h"
#include "surfer/surfer_fixture.h"

namespace orv::test {
namespace {

// Fixture run once per dialect (6 and 8): each test gets the engine in process and a fresh grid
// g1.grd in the temporary folder.
class ReliefRun : public SurferTest, public ::testing::WithParamInterface<int> {
  protected:
    // A groove z = |x - 5| over [0, 10] x [0, 8], nodes one apart, blank where x > 9.
    void SetUp() override {
        SurferTest::SetUp();
        // The dialect is selected before the engine is attached.
        UseVersion(GetParam());
        app = AttachSurfer(false);
        // Binary mode writes the \r\n line ends exactly as given, with no newline translation.
        std::ofstream f(dir.file("g1.grd"), std::ios::binary);
        // ASCII grid header: 11 columns and 9 rows, x from 0 to 10, y from 0 to 8, z from 0 to 5,
        // so nodes lie one unit apart.
        f << "DSAA\r\n11 9\r\n0 10\r\n0 8\r\n0 5\r\n";
        for (int r = 0; r < 9; ++r) {
            // Column c lies at x = c, so each row reads 5 4 3 2 1 0 1 2 3 4 and then the blank
            // value in column 10, the only column with c > 9.
            for (int c = 0; c < 11; ++c)
                f << (c > 9 ? 1.70141e38 : std::abs(c - 5)) << " ";
            f << "\r\n";
        }
    }
    SurferRef app;
    RecordingFeedback progress;
};

// The line y = 4 from x = 1 to x = 9 stops one node short of the blank column.
TEST_P(ReliefRun, GrooveProfileAlongTheDigitisedLine) {
    const std::vector<SliceRow> rows = RunReliefProfile(
        app, {.grid = dir.file("g1.grd"), .stem = dir.file("g1"), .points = {{1, 4}, {9, 4}}},
        progress);
    // The point file holds a header line with the point count 2, then one line for each digitised
    // point.
    EXPECT_EQ(dir.read("g1_Profp.bln"),
              "2             0\r\n 1             4 \r\n 9             4 \r\n");
    // The nodes x = 1 to 9 along the line give at least nine rows.
    ASSERT_GE(rows.size(), 9u);
    EXPECT_NEAR(rows.front().x, 1, 1e-9);
    EXPECT_NEAR(rows.back().x, 9, 1e-9);
    for (const SliceRow& r : rows) {
        EXPECT_NEAR(r.y, 4, 1e-9);
        EXPECT_NEAR(r.z, std::abs(r.x - 5), 1e-6) << r.x;
        // Distance is measured from the first point (1, 4), so on this horizontal line it is x -
        // 1.
        EXPECT_NEAR(r.dist, r.x - 1, 1e-9);
    }
    EXPECT_TRUE(std::filesystem::exists(dir.file("g1_Prof.dat")));
}

TEST_P(ReliefRun, AGrooveOverBlankNodesOrWithoutTwoPointsIsRefused) {
    struct Case {
        std::vector<XYPoint> points;
        const char* message;
    };
    // The first case ends at x = 10 in the blank column; the second gives only one point.
    const Case cases[] = {
        {{{1, 4}, {10, 4}}, "lies on a blank part of the grid"},
        {{{1, 4}}, "needs two digitised points"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            RunReliefProfile(
                app, {.grid = dir.file("g1.grd"), .stem = dir.file("g1"), .points = c.points},
                progress);
            // Reached only when no UserError was thrown.
            ADD_FAILURE() << "not refused";
        } catch (const UserError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

// Runs each test under dialects 6 and 8, named V6 and V8.
INSTANTIATE_TEST_SUITE_P(Dialects, ReliefRun, ::testing::Values(6, 8),
                         [](const auto& info) { return "V" + std::to_string(info.param); });

}  // namespace
}  // namespace orv::test
