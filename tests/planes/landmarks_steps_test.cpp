// The landmark window's steps that need no engine, without the window: the trials' slice
// lines, and the results table, tooth-length file and plane distances of trials sliced in
// both dialects.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "planes/landmarks_run.h"
#include "platform/core/errors.h"
#include "shared/textio.h"
#include "support/recording_feedback.h"
#include "support/tempdir.h"
#include "surfer/surfer_fixture.h"

namespace orv::test {
namespace {

std::map<std::string, std::string> FolderContents(const TempDir& dir) {
    std::map<std::string, std::string> all;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        all[e.path().filename().string()] = dir.read(e.path().filename().string());
    return all;
}

// Each trial's first landmarks (as many as the first trial holds) as an open line in the
// trials' folder, told in order; a trial that cannot give its line is set aside with its
// reason and the others go on; fewer than two landmarks, a single trial that fails, or a
// list in which every trial fails, are refused.
TEST(TrialLinesRun, EachTrialBecomesAnOpenLineOrIsSetAsideWithItsReason) {
    TempDir dir;
    dir.write("t1.dat", "1,1\r\n4,5\r\n7,1\r\n");
    dir.write("t3.dat", "1 2\r\n4 5\r\n7 2\r\n9 9\r\n");  // a fourth landmark is left out
    dir.write("short.dat", "1,1\r\n4,5\r\n");
    dir.write("bad.dat", "1,1\r\nfour,five\r\n7,1\r\n");
    const std::string folder = dir.str() + "/";
    RecordingFeedback feedback;
    const TrialLinesResult r =
        RunTrialLines({.folder = folder,
                       .trials = {dir.file("t1.dat"), dir.file("short.dat"), dir.file("t3.dat")},
                       .landmarks = 3},
                      feedback);
    EXPECT_EQ(r.blnFiles,
              (std::vector<std::string>{dir.file("tempbln1.bln"), "", dir.file("tempbln3.bln")}));
    EXPECT_EQ(feedback.written,
              (std::vector<std::string>{dir.file("tempbln1.bln"), dir.file("tempbln3.bln")}));
    EXPECT_EQ(dir.read("tempbln1.bln"), "3,0\r\n1,1\r\n4,5\r\n7,1\r\n");
    EXPECT_EQ(dir.read("tempbln3.bln"), "3,0\r\n1,2\r\n4,5\r\n7,2\r\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("tempbln2.bln")));
    ASSERT_EQ(r.aside.size(), 1u);
    EXPECT_EQ(r.aside[0].file, dir.file("short.dat"));
    EXPECT_EQ(
        r.aside[0].reason.find("The trial file " + dir.file("short.dat") + " holds 2 landmarks"),
        0u)
        << r.aside[0].reason;

    struct Case {
        std::vector<std::string> trials;
        int landmarks;
        std::string message;
    };
    const Case cases[] = {
        {{dir.file("short.dat")},
         1,
         "The first trial file " + dir.file("short.dat") +
             " holds 1 landmark; the slice line and the distances "
             "need at least 2."},
        {{dir.file("short.dat")},
         3,
         "The trial file " + dir.file("short.dat") + " holds 2 landmarks"},
        {{dir.file("short.dat"), dir.file("bad.dat")}, 3, "Not converted: 2 of 2 trials."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        std::filesystem::remove(dir.file("tempbln1.bln"));
        std::filesystem::remove(dir.file("tempbln2.bln"));
        RecordingFeedback refused;
        try {
            RunTrialLines({.folder = folder, .trials = c.trials, .landmarks = c.landmarks},
                          refused);
            ADD_FAILURE() << "not refused";
        } catch (const UserError& e) {
            EXPECT_EQ(std::string(e.what()).find(c.message), 0u) << e.what();
        }
        EXPECT_TRUE(refused.written.empty());
        EXPECT_FALSE(std::filesystem::exists(dir.file("tempbln1.bln")));
    }
}

class LandmarkTableRun : public SurferTest, public ::testing::WithParamInterface<int> {
  protected:
    // Three trials of three landmarks on z = 0.5x + 0.25y + 1, sliced.
    void SetUp() override {
        SurferTest::SetUp();
        UseVersion(GetParam());
        WritePlaneGrid("m1.grd", Plane{0.5, 0.25, 1});
        const char* trials[] = {"1,1\r\n4,5\r\n7,1\r\n", "1,2\r\n4,5\r\n7,2\r\n",
                                "1 3\r\n4 5\r\n7 3\r\n"};
        LandmarkSliceOptions o;
        o.gridPath = dir.file("m1.grd");
        o.folder = dir.str() + "/";
        for (int i = 0; i < 3; ++i) {
            const std::string n = std::to_string(i + 1);
            dir.write("t" + n + ".dat", trials[i]);
            o.trials.push_back(dir.file("t" + n + ".dat"));
        }
        o.landmarks = 3;
        RecordingFeedback lines;
        o.blnFiles =
            RunTrialLines({.folder = o.folder, .trials = o.trials, .landmarks = 3}, lines).blnFiles;
        run = RunLandmarkSlices(AttachSurfer(false), o, lines).run;
    }
    static std::string Fixture(const std::string& name) {
        std::ifstream in(std::string(ORV_TEST_DATA) + "/" + name, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    LandmarkRun run;
    RecordingFeedback feedback;
};

// The table against the one worked out apart from the program, the tooth length, and
// a plane's distances added at the end of the table.
TEST_P(LandmarkTableRun, TheTableToothLengthAndPlaneDistancesOfTheTrials) {
    const LandmarkStats stats = RunLandmarkTable(
        {.run = run, .table = dir.file("res.csv"), .toothLength = dir.file("m1_tl.txt")}, feedback);
    EXPECT_EQ(dir.read("res.csv"), Fixture("planes/landmarks_3x3_calcresults.csv"));
    EXPECT_EQ(dir.read("m1_tl.txt"), "4.802\r\n");
    EXPECT_EQ(feedback.written,
              (std::vector<std::string>{dir.file("res.csv"), dir.file("m1_tl.txt")}));

    dir.write("pl.txt", "z(x,y) = 1.5 + 0.25y + -0.5x\r\n");
    feedback.written.clear();
    RunPlaneDistances(
        {.stats = stats, .table = dir.file("res.csv"), .planeFile = dir.file("pl.txt")}, feedback);
    EXPECT_EQ(feedback.written, std::vector<std::string>{dir.file("res.csv")});
    const std::string all = dir.read("res.csv");
    const std::string table = Fixture("planes/landmarks_3x3_calcresults.csv");
    ASSERT_EQ(all.substr(0, table.size()), table);
    const std::string block = all.substr(table.size());
    EXPECT_NE(block.find("\r\nz(x,y) = 1.5 + 0.25y + -0.5x\r\n"), std::string::npos);
    const auto at = block.find("Distance of Point from plane\r\n");
    ASSERT_NE(at, std::string::npos);
    dir.write("d.dat", block.substr(at + 30));
    const NumberList d = ReadNumberListFile(dir.file("d.dat"));
    ASSERT_EQ(d.values.size(), 6u);
    const double expected[] = {0.436435780471985, 3.05505046330389, 5.6736651461358};
    for (int j = 0; j < 3; ++j)
        EXPECT_NEAR(d.values[2 * j + 1], expected[j], 1e-12);

    // Without the tooth length only the table; a second plane adds a second block.
    std::filesystem::remove(dir.file("m1_tl.txt"));
    RunLandmarkTable({.run = run, .table = dir.file("res.csv"), .toothLength = ""}, feedback);
    EXPECT_FALSE(std::filesystem::exists(dir.file("m1_tl.txt")));
    RunPlaneDistances(
        {.stats = stats, .table = dir.file("res.csv"), .planeFile = dir.file("pl.txt")}, feedback);
    RunPlaneDistances(
        {.stats = stats, .table = dir.file("res.csv"), .planeFile = dir.file("pl.txt")}, feedback);
    EXPECT_EQ(dir.read("res.csv"), table + block + block);
}

// A plane file that is not a formula, or a table gone: refused naming the file, the
// folder as it was.
TEST_P(LandmarkTableRun, APlaneOrTableThatCannotBeReadIsRefusedNamingIt) {
    const LandmarkStats stats =
        RunLandmarkTable({.run = run, .table = dir.file("res.csv"), .toothLength = ""}, feedback);
    dir.write("bad.txt", "no formula here\r\n");
    dir.write("pl.txt", "z(x,y) = 1.5 + 0.25y + -0.5x\r\n");
    const auto before = FolderContents(dir);
    struct Case {
        std::string table, plane, named;
    };
    const Case cases[] = {
        {dir.file("res.csv"), dir.file("bad.txt"), dir.file("bad.txt")},
        {dir.file("res.csv"), dir.file("none.txt"), dir.file("none.txt")},
        {dir.file("gone.csv"), dir.file("pl.txt"), dir.file("gone.csv")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        RecordingFeedback refused;
        try {
            RunPlaneDistances({.stats = stats, .table = c.table, .planeFile = c.plane}, refused);
            ADD_FAILURE() << "not refused";
        } catch (const UserError& e) {
            EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
        }
        EXPECT_TRUE(refused.written.empty());
        EXPECT_EQ(FolderContents(dir), before);
    }
}

INSTANTIATE_TEST_SUITE_P(BothDialects, LandmarkTableRun, ::testing::Values(6, 8));

}  // namespace
}  // namespace orv::test
