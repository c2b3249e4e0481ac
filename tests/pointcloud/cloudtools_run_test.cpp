// The point-cloud window's tools on point files without the window: each run on small
// clouds in a temporary folder, with what it tells its feedback and its view.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>

#include "platform/core/errors.h"
#include "pointcloud/cloudtools_run.h"
#include "support/recording_feedback.h"
#include "support/tempdir.h"

namespace orv::test {
namespace {

// Stands in for the window's view. It keeps every count passed to PointsRead and PointsDone and
// every warning shown to GoOnDespite, and it answers each warning with goOn, so a test can decline
// to go on.
class RecordingView : public PtCloudView {
  public:
    void PointsRead(std::int64_t n) override { read.push_back(n); }
    void PointsDone(std::int64_t n) override { done.push_back(n); }
    bool GoOnDespite(const std::string& warning) override {
        asked.push_back(warning);
        return goOn;
    }
    std::vector<std::int64_t> read, done;
    std::vector<std::string> asked;
    bool goOn = true;
};

// Each test gets a fresh temporary folder, feedback and view, so file names and recorded lists
// start out empty.
class CloudToolsRun : public ::testing::Test {
  protected:
    // Adds the named file of the temporary folder as a batch entry under the LastFourOff base
    // rule. The check is an EXPECT, so a refused name is reported but the entry is still returned.
    BatchFile Listed(const std::string& name) const {
        BatchFile f;
        EXPECT_EQ(NameBatchFile(tmp.str(), name, BaseRule::LastFourOff, f), AddResult::Added);
        return f;
    }
    // Lists the folder's file names. Comparing the list before and after a run shows that a
    // refused or stopped run wrote nothing.
    std::set<std::string> Files() const {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(tmp.path()))
            names.insert(e.path().filename().string());
        return names;
    }
    // A 10 x 10 lattice 0.01 apart at height 1 and one point under it, as "tooth.txt".
    void WriteToothWithUndercut() const {
        // The 100 lattice points at height 1, plus one at 0.045, 0.045, 0.5 beneath them, make the
        // 101 points read; the undercut tools remove that one point.
        std::string pts;
        for (int i = 0; i < 10; ++i)
            for (int j = 0; j < 10; ++j)
                pts += std::to_string(i * 0.01) + "," + std::to_string(j * 0.01) + ",1\r\n";
        tmp.write("tooth.txt", pts + "0.045,0.045,0.5\r\n");
    }
    TempDir tmp;
    RecordingFeedback feedback;
    RecordingView view;
};

TEST_F(CloudToolsRun, JoinNamesItsFileAfterTheFirstAndRefusesASingleFile) {
    tmp.write("a.txt", "1.5,2,3\r\n4,5,6.25\r\n");
    tmp.write("b.txt", "0.5 1 2\n");
    // With reZero off the lines are copied in list order and each is ended with CR LF, so b's
    // LF-ended line is written with CR LF.
    const PtJoinResult plain =
        RunPtJoin({.files = {Listed("a.txt"), Listed("b.txt")}, .reZero = false}, feedback);
    EXPECT_EQ(plain.joined, tmp.file("a_jnd.txt"));
    EXPECT_EQ(tmp.read("a_jnd.txt"), "1.5,2,3\r\n4,5,6.25\r\n0.5 1 2\r\n");
    const PtJoinResult zeroed = RunPtJoin({.files = {Listed("b.txt"), Listed("a.txt")}}, feedback);
    // Re-zeroed with b first, the minima are x 0.5, y 1 and z 2. So 0.5 1 2 becomes 0,0,0 and
    // 4,5,6.25 becomes 3.5,4,4.25, and the name gets _jndr instead of _jnd.
    EXPECT_EQ(tmp.read("b_jndr.txt"), "0,0,0\r\n1,1,1\r\n3.5,4,4.25\r\n");
    EXPECT_EQ(feedback.written, (std::vector<std::string>{plain.joined, zeroed.joined}));

    const auto before = Files();
    // One file is not enough to join: it is refused with a UserError before any file is made.
    EXPECT_THROW(RunPtJoin({.files = {Listed("a.txt")}}, feedback), UserError);
    EXPECT_EQ(Files(), before);
}

TEST_F(CloudToolsRun, TipCalibrationMovesEveryPointAndShowsTheCount) {
    tmp.write("p.txt", "1,1,1\r\n0,0,0\r\n");
    const PtTipCalResult r = RunPtTipCalibration(
        {.file = Listed("p.txt"), .dx = -0.007, .dy = 0.007, .dz = -0.025}, feedback, view);
    EXPECT_EQ(r.adjusted, tmp.file("ptipcal.txt"));
    // Each point gets the offset added, so 1 - 0.007 = .993 and 1 - 0.025 = .975. Numbers are
    // written without a leading zero.
    EXPECT_EQ(tmp.read("ptipcal.txt"), ".993,1.007,.975\r\n-.007,.007,-.025\r\n");
    EXPECT_EQ(r.points, 2);
    EXPECT_EQ(view.read, std::vector<std::int64_t>{2});
    EXPECT_EQ(feedback.written, std::vector<std::string>{r.adjusted});
}

TEST_F(CloudToolsRun, ThicknessWritesTheLogThenTheDistancesBesideTheSurface) {
    tmp.write("top.txt", "0,0,0.6\r\n0.1,0,0.6\r\n0.2,0,0.6\r\n");
    tmp.write("bot.txt", "0,0,0.1\r\n0.1,0,0.1\r\n");
    const PtThicknessResult r = RunPtThickness(
        {.surface = Listed("top.txt"), .to = Listed("bot.txt"), .binSize = 0.25}, feedback, view);
    // The log file is written before the distances, and the feedback records the two files in that
    // order.
    EXPECT_EQ(feedback.written,
              (std::vector<std::string>{tmp.file("top_temp.txt"), tmp.file("top_dist.txt")}));
    EXPECT_EQ(r.distances, tmp.file("top_dist.txt"));
    // Each surface point gets its distance to the nearest point of the other cloud as a fourth
    // column. The third point, at x 0.2, is nearest to 0.1, 0, 0.1, so its distance is sqrt(0.01 +
    // 0.25) = sqrt(0.26), about 0.5099.
    EXPECT_EQ(tmp.read("top_dist.txt"), "0,0,.6,.5\r\n.1,0,.6,.5\r\n.2,0,.6,.509901951359279\r\n");
    EXPECT_EQ(r.points, 3);
    ASSERT_FALSE(view.done.empty());
    EXPECT_EQ(view.done.back(), 3);
}

TEST_F(CloudToolsRun, OutlineWritesTheBlankingFileAndTheFillersOrRefusesTheCloud) {
    std::string disc;
    // Grid points 0.05 apart, within 10 steps of 2, 2, form a filled disc of radius 0.5.
    for (int i = -10; i <= 10; ++i)
        for (int j = -10; j <= 10; ++j)
            if (i * i + j * j <= 100)
                disc +=
                    std::to_string(2 + i * 0.05) + "," + std::to_string(2 + j * 0.05) + ",1\r\n";
    tmp.write("disc.txt", disc);
    tmp.write("stray.txt", disc + "2,0,0\r\n");  // the start point, far from the others
    const PtOutlineResult r = RunPtOutline({.file = Listed("disc.txt")}, feedback);
    EXPECT_EQ(feedback.written,
              (std::vector<std::string>{tmp.file("discpblnpts.bln"), tmp.file("discp.txt")}));
    EXPECT_EQ(r.pointsFile, tmp.file("discp.txt"));

    // Cleared so the next check sees only the files of the run without fillers.
    feedback.written.clear();
    const PtOutlineResult bare =
        RunPtOutline({.file = Listed("disc.txt"), .fillers = false}, feedback);
    EXPECT_TRUE(bare.pointsFile.empty());
    EXPECT_EQ(feedback.written, std::vector<std::string>{tmp.file("discpblnpts.bln")});

    const auto before = Files();
    // The cloud with the far point must be refused with a UserError whose message carries E004,
    // and the folder must be left unchanged.
    try {
        RunPtOutline({.file = Listed("stray.txt")}, feedback);
        ADD_FAILURE() << "the stray start point was not refused";
    } catch (const UserError& e) {
        EXPECT_NE(std::string(e.what()).find("E004"), std::string::npos) << e.what();
    }
    EXPECT_EQ(Files(), before);
}

TEST_F(CloudToolsRun, UndercutsNamedByTheRuleThatRanWithTheCountRemoved) {
    WriteToothWithUndercut();
    // The proportion option under the default settings: the threshold rule runs and names.
    const PtUndercutResult d =
        RunPtUndercuts({.file = Listed("tooth.txt"), .proportion = true}, feedback, view);
    // Under the default settings the threshold rule runs, and its bin size and threshold as shown,
    // 0.02 and 0.080, go into both the kept and the rejected file names.
    EXPECT_EQ(d.kept, tmp.file("tooth-uct080_020.txt"));
    EXPECT_EQ(d.rejected, tmp.file("tooth-uct080_020_rej.txt"));
    EXPECT_EQ(tmp.read("tooth-uct080_020_rej.txt"), " .045          .045          .5 \r\n");
    EXPECT_EQ(d.points, 101);
    EXPECT_EQ(d.removed, 1);
    EXPECT_EQ(d.binSizeShown, "0.02");
    EXPECT_EQ(d.thresholdShown, "0.080");
    EXPECT_EQ(view.read, std::vector<std::int64_t>{101});
    EXPECT_EQ(view.done.back(), 101);

    // Typed settings: the proportion rule and its box's text; a mould scan, no rejects file.
    feedback.written.clear();
    // With typed settings the proportion rule names the file instead and no threshold is shown.
    // With writeRejected off, only the kept file is written.
    const PtUndercutResult p = RunPtUndercuts({.file = Listed("tooth.txt"),
                                               .defaults = false,
                                               .proportion = true,
                                               .writeRejected = false,
                                               .mould = true},
                                              feedback, view);
    EXPECT_EQ(p.kept, tmp.file("tooth-ucp0.9_020m.txt"));
    EXPECT_TRUE(p.rejected.empty());
    EXPECT_TRUE(p.thresholdShown.empty());
    EXPECT_EQ(feedback.written, std::vector<std::string>{p.kept});

    // A radius of 0 is refused naming the file; nothing written.
    const auto before = Files();
    try {
        // A radius of 0 raises a UserError naming the point file's full path.
        RunPtUndercuts({.file = Listed("tooth.txt"), .radiusText = "0"}, feedback, view);
        ADD_FAILURE() << "a radius of 0 was not refused";
    } catch (const UserError& e) {
        EXPECT_NE(std::string(e.what()).find(tmp.file("tooth.txt")), std::string::npos) << e.what();
    }
    EXPECT_EQ(Files(), before);
}

// The conversion's spacing check: a radius finer than the points' spacing is asked about
// before anything is written; declined, the run stops.
TEST_F(CloudToolsRun, ARadiusFinerThanTheSpacingIsAskedAboutFirst) {
    WriteToothWithUndercut();  // points 0.01 apart
    const auto before = Files();
    // Declining the spacing warning cancels the run. OperationCancelled is thrown, the feedback
    // marks the run as cancelled, and no file is written.
    view.goOn = false;
    EXPECT_THROW(
        RunPtUndercuts({.file = Listed("tooth.txt"), .radiusText = "0.005"}, feedback, view),
        OperationCancelled);
    EXPECT_TRUE(feedback.Cancelled());
    EXPECT_EQ(Files(), before);
    ASSERT_EQ(view.asked.size(), 1u);
    EXPECT_EQ(view.asked[0],
              "The points of tooth.txt are about 0.01 apart.\r\n\r\nThe undercut search radius "
              "0.005 is finer than that: a point's search square holds only the point itself or "
              "its nearest neighbour, so points under an overhang are never judged against the "
              "surface above them and undercuts stay in. Set a radius of at least 0.011 "
              "(\"Primary search radius\").");

    // A fresh feedback, so its written list holds only this run's files. Going on, the run writes
    // two files and returns the warning it asked, which is the view's second recorded warning,
    // along with the measured spacing of 0.01.
    RecordingFeedback goingOn;
    view.goOn = true;
    const PtUndercutResult r =
        RunPtUndercuts({.file = Listed("tooth.txt"), .radiusText = "0.005"}, goingOn, view);
    EXPECT_EQ(r.spacingWarning, view.asked[1]);
    EXPECT_DOUBLE_EQ(r.spacing, 0.01);
    EXPECT_EQ(goingOn.written.size(), 2u);

    // The radius of the window's default, twice the spacing: nothing asked.
    view.asked.clear();
    // With no radius typed, the default of twice the spacing is not finer than the spacing, so no
    // warning is raised.
    const PtUndercutResult wide = RunPtUndercuts({.file = Listed("tooth.txt")}, goingOn, view);
    EXPECT_TRUE(view.asked.empty());
    EXPECT_TRUE(wide.spacingWarning.empty());
}

TEST_F(CloudToolsRun, ColouredVrmlCountsTheFacesLeftOutAndThoseWithFourCorners) {
    // Each of the four points carries a fourth column as its colour value.
    tmp.write("tooth.txt", "0,0,0,0\r\n1,0,0,0.1\r\n1,1,0,0.2\r\n0,1,0,0.3\r\n");
    // Of the three faces, the second has four corners; it is counted and written from its first
    // three corners, 0,2,3. The third face uses vertex 4, which has no point because the point at
    // 1, 1, 0 went to vertex 2, so that face is left out.
    tmp.write("mesh.wrl",
              "#VRML V2.0 utf8\nShape {\n  geometry IndexedFaceSet {\n    coord Coordinate {\n"
              "      point [\n 0 0 0, 1 0 0, 1 1 0, 0 1 0, 1.0003 1 0,\n      ]\n    }\n"
              "    coordIndex [\n 0,1,2,-1,\n  0,2,3,1,-1,\n 0,4,3,-1,\n    ]\n  }\n}\n");
    const PtColouredVrmlResult r = RunPtColouredVrml(
        {.points = Listed("tooth.txt"), .polygons = Listed("mesh.wrl")}, feedback, view);
    EXPECT_EQ(r.vrml, tmp.file("tooth_poly.wrl"));
    EXPECT_EQ(r.points, 4);
    EXPECT_EQ(r.fourCornerFaces, 1);
    // The last face's corner 4 lies 0.0003 from corner 2, which took the point there.
    EXPECT_EQ(ColouredVrmlFacesText(r),
              "2 of 3 faces written; 1 left out because a corner lies within the matching "
              "tolerance (0.0005) of another vertex, which took its point");
    EXPECT_EQ(feedback.written, std::vector<std::string>{r.vrml});
    EXPECT_NE(tmp.read("tooth_poly.wrl").find("0,1,2,-1\r\n0,2,3,-1\r\n"), std::string::npos);
}

// Every run refuses a file it cannot use by its name, and a stop at its first report,
// before anything is written; the folder is as it was.
TEST_F(CloudToolsRun, RefusalsAndStopsLeaveTheFolderAsItWas) {
    WriteToothWithUndercut();
    tmp.write("empty.txt", "\r\n");
    tmp.write("mesh.wrl",
              "#VRML V2.0 utf8\n point [\n 0 0 1,\n ]\n coordIndex [\n 0,0,0,-1,\n ]\n");
    using Run = std::function<void(const std::string&, RunFeedback&)>;
    const std::vector<std::pair<const char*, Run>> runs = {
        {"join",
         [&](const std::string& f, RunFeedback& fb) {
             RunPtJoin({.files = {Listed(f), Listed("tooth.txt")}}, fb);
         }},
        {"tip calibration",
         [&](const std::string& f, RunFeedback& fb) {
             RunPtTipCalibration({.file = Listed(f), .dx = 1}, fb, view);
         }},
        {"thickness, surface",
         [&](const std::string& f, RunFeedback& fb) {
             RunPtThickness({.surface = Listed(f), .to = Listed("tooth.txt")}, fb, view);
         }},
        {"thickness, to",
         [&](const std::string& f, RunFeedback& fb) {
             RunPtThickness({.surface = Listed("tooth.txt"), .to = Listed(f)}, fb, view);
         }},
        {"outline",
         [&](const std::string& f, RunFeedback& fb) { RunPtOutline({.file = Listed(f)}, fb); }},
        {"undercuts", [&](const std::string& f,
                          RunFeedback& fb) { RunPtUndercuts({.file = Listed(f)}, fb, view); }},
        {"coloured VRML",
         [&](const std::string& f, RunFeedback& fb) {
             RunPtColouredVrml(
                 {.points = Listed(f), .polygons = Listed("mesh.wrl"), .coloured = false}, fb,
                 view);
         }},
    };
    const auto before = Files();
    for (const auto& [name, run] : runs) {
        SCOPED_TRACE(name);
        // The join takes an empty file (it has nothing to join from it).
        if (std::string(name) != "join") {
            try {
                // The empty file must be refused with a message that names its full path.
                run("empty.txt", feedback);
                ADD_FAILURE() << "the empty file was not refused";
            } catch (const UserError& e) {
                EXPECT_NE(std::string(e.what()).find(tmp.file("empty.txt")), std::string::npos)
                    << e.what();
            }
        }
        RecordingFeedback stopping;
        // Stopping at the first progress report must throw OperationCancelled before any file is
        // recorded as written or appears in the folder.
        stopping.StopAtReport(1);
        EXPECT_THROW(run("tooth.txt", stopping), OperationCancelled);
        EXPECT_TRUE(stopping.written.empty());
        EXPECT_EQ(Files(), before);
    }
}

}  // namespace
}  // namespace orv::test
