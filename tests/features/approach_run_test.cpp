// The approach angle without the window: the built-in engine in process on a grid in a
// temporary folder, in both dialects, the crest handed in as the window hands it.
#include <cmath>
#include <filesystem>
#include <fstream>

#include "features/approach_run.h"
#include "platform/core/errors.h"
#include "support/recording_feedback.h"
#include "surfer/surfer_fixture.h"

namespace orv::test {
namespace {

// The ramp z = x / 2 + 3 over [0, 10] x [0, 8] and the occlusal vector (2, 0, 1) / sqrt 5.
class ApproachRun : public SurferTest, public ::testing::WithParamInterface<int> {
  protected:
    void SetUp() override {
        SurferTest::SetUp();
        UseVersion(GetParam());
        app = AttachSurfer(false);
        WritePlaneGrid("m1.grd", {.a = 0.5, .b = 0, .c = 3});
    }
    ApproachAngleOptions Crest(std::vector<XYPoint> points) const {
        return {.crest = {.gridPath = dir.file("m1.grd"),
                          .stem = dir.file("m1prpac"),
                          .crestFile = dir.file("m1prpac_crp.dat"),
                          .points = std::move(points)},
                .occ = {2 / std::sqrt(5.0), 0, 1 / std::sqrt(5.0)}};
    }

    SurferRef app;
    RecordingFeedback progress;
};

// The crest from (0, 0) in steps of (1, .5) on the ramp, direction t = (1, .5, .5): its
// angle to the plane at right angles to V is asin(t.V / |t|) at every row.
TEST_P(ApproachRun, AngleOfACrestAlongAStraightRamp) {
    std::vector<XYPoint> crest;
    for (int i = 0; i <= 10; ++i)
        crest.push_back({static_cast<double>(i), 0.5 * i});
    const ApproachAngleResult r = RunApproachAngle(app, Crest(crest), progress);
    const double deg = std::asin(2.5 / (std::sqrt(5.0) * std::sqrt(1.5))) * 180 / kApproachPi;
    EXPECT_EQ(r.table, dir.file("m1prpac_crsltrs_aaresults.csv"));
    EXPECT_EQ(dir.read("m1prpac_crsltrs_aaresults.csv"), ApproachTableText(r.angles));
    EXPECT_TRUE(std::filesystem::exists(dir.file("m1prpac_crp.bln")));
    EXPECT_TRUE(std::filesystem::exists(dir.file("m1prpac_crsl.dat")));
    ASSERT_EQ(r.angles.rows.size(), 11u);
    EXPECT_EQ(r.angles.blankRows, 0);
    EXPECT_TRUE(r.angles.warnings.empty());
    ASSERT_TRUE(r.angles.GrandMeanZ5 && r.angles.GrandMeanZ9);
    EXPECT_NEAR(*r.angles.GrandMeanZ5, deg, 1e-6);
    EXPECT_NEAR(*r.angles.GrandMeanZ9, deg, 1e-6);
}

TEST_P(ApproachRun, ACrestWithoutTwoPointsOrOffTheGridWritesNoTable) {
    struct Case {
        std::vector<XYPoint> points;
        const char* message;
    };
    const Case cases[] = {
        {{{4, 4}}, "has 1 point; a crest needs two or more"},
        {{{-5, 1}, {-3, 1}}, "No point of the crest in "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            RunApproachAngle(app, Crest(c.points), progress);
            ADD_FAILURE() << "not refused";
        } catch (const UserError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(dir.file("m1prpac_crp.dat")), std::string::npos)
                << e.what();
        }
        EXPECT_FALSE(std::filesystem::exists(dir.file("m1prpac_crsltrs_aaresults.csv")));
    }
}

INSTANTIATE_TEST_SUITE_P(Dialects, ApproachRun, ::testing::Values(6, 8),
                         [](const auto& info) { return "V" + std::to_string(info.param); });

}  // namespace
}  // namespace orv::test
