// The landmark slices without their window: the built-in engine in process on a plane
// grid in a temporary folder, in both dialects, the trials' slice lines handed in as the
// window's "Convert to .bln" wrote them.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "planes/landmarks_run.h"
#include "platform/core/errors.h"
#include "platform/core/progress.h"
#include "support/recording_feedback.h"
#include "surfer/surfer_fixture.h"

namespace orv::test {
namespace {

class LandmarkRunTest : public SurferTest, public ::testing::WithParamInterface<int> {
  protected:
    void SetUp() override {
        SurferTest::SetUp();
        UseVersion(GetParam());
        app = AttachSurfer(false);
        WritePlaneGrid("m1.grd", Plane{0.5, 0.25, 1});
        // Three trials of three landmarks; the second trial's first landmark is digitised
        // to more places than a slice row keeps: no row matches it.
        const char* trials[] = {"1,1\r\n4,5\r\n7,1\r\n", "1.0000000000000002,2\r\n4,5\r\n7,2\r\n",
                                "1 3\r\n4 5\r\n7 3\r\n"};
        for (int i = 0; i < 3; ++i) {
            const std::string n = std::to_string(i + 1);
            dir.write("t" + n + ".dat", trials[i]);
            o.trials.push_back(dir.file("t" + n + ".dat"));
            const std::string bln = "tempbln" + n + ".bln";
            WriteTrialLine(dir.file(bln), ReadTrialLandmarks(o.trials.back(), 3));
            o.blnFiles.push_back(dir.file(bln));
        }
        o.gridPath = dir.file("m1.grd");
        o.folder = dir.str() + "/";
        o.landmarks = 3;
    }
    std::set<std::string> Files() const {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            names.insert(e.path().filename().string());
        return names;
    }
    SurferRef app;
    LandmarkSliceOptions o;
    RecordingFeedback feedback;
};

// Each landmark on a slice row gets that row's height on the plane z = 0.5x + 0.25y + 1;
// the slices, match files and height files are written and told in order.
TEST_P(LandmarkRunTest, EachTrialsLandmarksGetTheirHeightsOnTheSlice) {
    const LandmarkSliceResult r = RunLandmarkSlices(app, o, feedback);
    EXPECT_TRUE(r.aside.empty());
    const LandmarkRun& run = r.run;
    ASSERT_EQ(run.Trials(), 3);
    EXPECT_EQ(run.Landmarks(), 3);
    for (int t = 0; t < 3; ++t)
        for (int j = 0; j < 3; ++j) {
            SCOPED_TRACE(std::to_string(t) + " " + std::to_string(j));
            const XYPoint& p = run.lm[t][j];
            if (t == 1 && j == 0) {
                EXPECT_FALSE(run.match[t].z[j]);
                continue;
            }
            ASSERT_TRUE(run.match[t].z[j]);
            EXPECT_NEAR(*run.match[t].z[j], 0.5 * p.x + 0.25 * p.y + 1, 1e-9);
        }
    EXPECT_EQ(dir.read("t1z.dat"), "1,1,1.75\r\n4,5,4.25\r\n7,1,4.75\r\n");
    EXPECT_EQ(dir.read("tempz3.dat"), "1,3,2.25\r\n4,5,4.25\r\n7,3,5.25\r\n");
    std::vector<std::string> told;
    for (const char* f : {"tempdat1.dat", "tempdat2.dat", "tempdat3.dat", "tempz1.dat",
                          "tempz2.dat", "tempz3.dat", "t1z.dat", "t2z.dat", "t3z.dat"})
        told.push_back(dir.file(f));
    EXPECT_EQ(feedback.written, told);
    EXPECT_EQ(feedback.reports.back(), (std::pair<std::int64_t, std::int64_t>{3, 3}));
}

// A stop asked for once the second slice is written ends the run before the third: no
// landmark matched, no match or height file.
TEST_P(LandmarkRunTest, AStopBetweenTwoSlicesMatchesNothing) {
    feedback.StopAt(dir.file("tempdat2.dat"));
    const std::set<std::string> before = Files();
    EXPECT_THROW(RunLandmarkSlices(app, o, feedback), OperationCancelled);
    std::set<std::string> after = before;
    after.insert({"tempdat1.dat", "tempdat2.dat"});
    EXPECT_EQ(Files(), after);
}

// A trial set aside by the conversion (no slice line) is passed over, and one whose slice
// fails (its line is gone) is set aside with the engine's reason: the others are sliced
// and matched, each keeping its place in the list.
TEST_P(LandmarkRunTest, ATrialThatCannotBeSlicedIsSetAsideAndTheOthersGoOn) {
    struct Case {
        const char* what;
        std::string bln1;  // trial 1's slice line
        std::size_t aside;
    };
    const Case cases[] = {
        {"set aside before", "", 0},
        {"its line gone", dir.file("gone.bln"), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* f : {"tempdat1.dat", "tempz1.dat", "t1z.dat"})
            std::filesystem::remove(dir.file(f));
        LandmarkSliceOptions one = o;
        one.blnFiles[0] = c.bln1;
        RecordingFeedback run;
        const LandmarkSliceResult r = RunLandmarkSlices(app, one, run);
        ASSERT_EQ(r.aside.size(), c.aside);
        if (c.aside) {
            EXPECT_EQ(r.aside[0].file, o.trials[0]);
            EXPECT_NE(r.aside[0].reason.find("gone.bln"), std::string::npos) << r.aside[0].reason;
        }
        EXPECT_EQ(r.run.place, (std::vector<int>{2, 3}));
        ASSERT_EQ(r.run.Trials(), 2);
        EXPECT_EQ(r.run.lm[1][0].y, 3);  // the third trial's
        // The unmatched landmark is named by its trial's place in the list.
        EXPECT_EQ(UnmatchedLandmarks(r.run), std::vector<std::string>{"trial 2, landmark 1"});
        for (const char* f : {"tempdat1.dat", "tempz1.dat", "t1z.dat"})
            EXPECT_FALSE(std::filesystem::exists(dir.file(f))) << f;
        EXPECT_EQ(run.reports.back().first, run.reports.back().second);
    }
    // No trial left: refused naming each with its reason.
    LandmarkSliceOptions none = o;
    none.blnFiles = {dir.file("gone1.bln"), dir.file("gone2.bln"), ""};
    try {
        RunLandmarkSlices(app, none, feedback);
        ADD_FAILURE() << "not refused";
    } catch (const UserError& e) {
        const std::string m = e.what();
        EXPECT_EQ(m.find("Not sliced: 2 of 2 trials."), 0u) << m;
        EXPECT_NE(m.find("gone2.bln"), std::string::npos) << m;
        EXPECT_NE(m.find("No trial was sliced."), std::string::npos) << m;
    }
}

INSTANTIATE_TEST_SUITE_P(BothDialects, LandmarkRunTest, ::testing::Values(6, 8));

}  // namespace
}  // namespace orv::test
