// One enamel outline closed and sliced without its window, in both dialects.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "planes/outline.h"
#include "planes/outline_run.h"
#include "platform/core/errors.h"
#include "support/recording_feedback.h"
#include "support/text_lines.h"
#include "surfer/surfer_fixture.h"

namespace orv::test {
namespace {

class EnamelOutlineRun : public SurferTest, public ::testing::WithParamInterface<int> {
  protected:
    void SetUp() override {
        SurferTest::SetUp();
        UseVersion(GetParam());
        app = AttachSurfer(false);
        WritePlaneGrid("m1.grd", plane);
    }
    EnamelOutlineOptions Options() const {
        return {.grid = dir.file("m1.grd"),
                .digitFile = dir.file("digit1.dat"),
                .copy = dir.file("m1S1_crp.dat"),
                .bln = dir.file("m1S1_crp.bln"),
                .slice = dir.file("m1S1_crsl.dat")};
    }
    std::set<std::string> Files() const {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            names.insert(e.path().filename().string());
        return names;
    }
    const Plane plane{0.5, -0.25, 3};
    SurferRef app;
    RecordingFeedback feedback;
};

// A quadrilateral closed by its first point and sliced: every row of the slice lies on
// the grid's plane, around the outline.
TEST_P(EnamelOutlineRun, TheOutlineIsClosedAndSlicedAlongTheSurface) {
    dir.write("digit1.dat", "2,2\r\n6,2\r\n6,5\r\n2,5\r\n");
    RunEnamelOutline(app, Options(), feedback);
    EXPECT_EQ(dir.read("m1S1_crp.dat"), dir.read("digit1.dat"));
    EXPECT_EQ(SplitLines(dir.read("m1S1_crp.bln")).size(), 6u);  // the count and 4 + 1 points
    const std::vector<SliceRow> rows = ReadSliceFile(dir.file("m1S1_crsl.dat"));
    ASSERT_GT(rows.size(), 8u);
    for (const SliceRow& r : rows)
        EXPECT_NEAR(r.z, plane(r.x, r.y), 1e-6) << r.x << " " << r.y;
    EXPECT_NEAR(rows.back().dist, 14, 1e-6);  // once around the 4 by 3 quadrilateral
    EXPECT_EQ(feedback.written,
              (std::vector<std::string>{Options().copy, Options().bln, Options().slice}));
}

// Two points enclose no area: refused naming the digit file, nothing sliced.
TEST_P(EnamelOutlineRun, TwoPointsAreRefusedBeforeTheSlice) {
    dir.write("digit1.dat", "2,2\r\n6,2\r\n");
    try {
        RunEnamelOutline(app, Options(), feedback);
        ADD_FAILURE() << "not refused";
    } catch (const UserError& e) {
        EXPECT_NE(std::string(e.what()).find(dir.file("digit1.dat")), std::string::npos)
            << e.what();
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("m1S1_crsl.dat")));
}

INSTANTIATE_TEST_SUITE_P(BothDialects, EnamelOutlineRun, ::testing::Values(6, 8));

}  // namespace
}  // namespace orv::test
