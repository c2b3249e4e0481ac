// The stage hand-over and the point-cloud stages of the point chain on files.
#include "convert/core/pointstages.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "convert/core/pointconvert.h"
#include "support/error_message.h"
#include "support/tempdir.h"

namespace orv::test {
namespace {

// Each output starts from x.txt listed in /d/; HandOver takes the base from OutName's file name
// and sets InPath to Dir plus that name, so the third case's "/elsewhere" folder is dropped.
TEST(PointStages, HandOverTakesTheNameOfTheStagesOutput) {
    struct Case {
        std::string out, baseName, inPath;
    } cases[] = {{"/d/xU.txt", "xU", "/d/xU.txt"},
                 {"/d/xUpb.grd", "xUpb", "/d/xUpb.grd"},
                 {"/elsewhere/t.grd", "t", "/d/t.grd"}};  // outputs stay in the listed folder
    for (const auto& c : cases) {
        ListedFile f;
        f.InPath = "/d/x.txt";
        f.OutName = c.out;
        f.Dir = "/d/";
        f.Base = "x";
        HandOver(f);
        EXPECT_EQ(f.Base, c.baseName) << c.out;
        EXPECT_EQ(f.DirBase, "/d/" + c.baseName) << c.out;
        EXPECT_EQ(f.InPath, c.inPath) << c.out;
    }
}

// A dome over [0, 1] x [0, 1], nodes 0.02 apart; with a stray point far below it the
// outline cannot close.
std::vector<XYZPoint> Dome(bool stray) {
    std::vector<XYZPoint> p;
    // 51 x 51 nodes, the top at 1 over (0.5, 0.5) and the corners at 0.5.
    for (int r = 0; r <= 50; ++r)
        for (int c = 0; c <= 50; ++c) {
            const double x = c * 0.02, y = r * 0.02;
            p.push_back({x, y, 1 - (x - 0.5) * (x - 0.5) - (y - 0.5) * (y - 0.5)});
        }
    // The stray lies 3 units off the lattice in y, at a height inside the dome's range.
    if (stray) p.push_back({0.5, -3, 0.5});
    return p;
}

// The points go to disk as comma-separated lines and the entry is filled as the list fills it: Dir
// ends in "/" and DirBase is Dir plus name, the stem every stage output takes.
ListedFile Listed(const TempDir& dir, const std::string& name, const std::vector<XYZPoint>& p) {
    dir.write(name + ".txt", CommaPointLines(p));
    ListedFile f;
    f.InPath = dir.file(name + ".txt");
    f.Dir = dir.str() + "/";
    f.Base = name;
    f.DirBase = f.Dir + name;
    return f;
}

TEST(PointStages, UndercutsWriteKeptPointsAndRejectedOnlyWhenAsked) {
    TempDir dir;
    ListedFile f = Listed(dir, "x", Dome(false));
    UndercutSettings u;
    // The threshold is four times the radius, the same ratio as in the output names "-uct84_21"
    // elsewhere.
    u.radius = u.binSize = 0.033;
    u.threshold = 0.132;
    Progress none;
    // With both flags false the rejected path is still named, but no file is written there.
    const UndercutResult r = RemoveUndercutsStage(f, Dome(false), u, false, false, none);
    // rfind at position 0 returns 0 only when OutName starts with DirBase + "-uc".
    EXPECT_EQ(f.OutName.rfind(f.DirBase + "-uc", 0), 0u) << f.OutName;
    // The rejected path is the output with its four-character extension ".txt" replaced by
    // "_rej.txt".
    EXPECT_EQ(f.RejPath, f.OutName.substr(0, f.OutName.size() - 4) + "_rej.txt");
    EXPECT_EQ(ReadPointRecords(f.OutName).size(), r.kept.size());
    EXPECT_FALSE(std::filesystem::exists(f.RejPath));
}

TEST(PointStages, OutlineWritesItsFilesOrNothingWithTheReason) {
    TempDir dir;
    Progress none;
    ListedFile f = Listed(dir, "x", Dome(false));
    const OutlineStageResult closed =
        CreateBlankingStage(f, ReadPointRecords(f.InPath), 0.045, 0.25, true, none);
    ASSERT_TRUE(closed.closed);
    EXPECT_GT(closed.outlinePoints, 0u);
    EXPECT_EQ(f.BlnPath, f.DirBase + "pblnpts.bln");
    EXPECT_TRUE(std::filesystem::exists(f.DirBase + "pblnptsinfo.txt"));
    EXPECT_EQ(f.OutName, f.DirBase + "p.txt");
    // The output lists the cloud and then the fillers, so it holds at least the cloud's count.
    EXPECT_GE(ReadPointRecords(f.OutName).size(), Dome(false).size());  // the cloud and fillers

    // The stray point keeps the outline from closing: the stage reports E004, sets neither path
    // and writes no outline file.
    ListedFile g = Listed(dir, "s", Dome(true));
    const OutlineStageResult failed =
        CreateBlankingStage(g, ReadPointRecords(g.InPath), 0.045, 0.25, true, none);
    EXPECT_FALSE(failed.closed);
    EXPECT_NE(failed.failure.find("E004"), std::string::npos) << failed.failure;
    EXPECT_TRUE(g.BlnPath.empty());
    EXPECT_TRUE(g.OutName.empty());
    EXPECT_FALSE(std::filesystem::exists(g.DirBase + "pblnpts.bln"));
}

// The fillers lie at the cloud's lowest height wherever the cloud lies: heights above a
// million (a scan in nanometres) used to give fillers at 1,000,000.
TEST(PointStages, FillersLieAtTheLowestHeightOfTheCloud) {
    TempDir dir;
    Progress none;
    // A negative lift, none, and one above a million, where fillers once sat at 1,000,000.
    for (double lift : {-5.0, 0.0, 2e6}) {
        SCOPED_TRACE(lift);
        // The dome cut to a disc: its bounding box has empty corners to fill.
        std::vector<XYZPoint> cloud;
        // Only nodes within 0.5 of the centre are kept; the 1e-9 keeps rim nodes that rounding
        // would lift just past 0.25.
        for (const auto& p : Dome(false))
            if ((p.x - 0.5) * (p.x - 0.5) + (p.y - 0.5) * (p.y - 0.5) <= 0.25 + 1e-9)
                cloud.push_back({p.x, p.y, p.z + lift});
        ListedFile f = Listed(dir, "x", cloud);
        ASSERT_TRUE(
            CreateBlankingStage(f, ReadPointRecords(f.InPath), 0.045, 0.25, true, none).closed);
        const auto written = ReadPointRecords(f.OutName);
        ASSERT_GT(written.size(), cloud.size());
        // At distance 0.5 from the centre z = 1 - 0.25 = 0.75, the disc's lowest height.
        const double lowest = 0.75 + lift;  // the disc's rim
        // Records past the cloud's count are the fillers.
        for (std::size_t i = cloud.size(); i < written.size(); ++i)
            ASSERT_NEAR(written[i].z, lowest, 1e-6) << "filler " << i - cloud.size();
    }
}

TEST(PointStages, AliconaExportsHoldTheCountTheyAnnounce) {
    TempDir dir;
    // The header announces two points, so the third line is left unread; the plain file has no
    // header, and all three lines are read.
    dir.write("a.txt", "{ 2 }\n1 2 3\n4 5 6\n7 8 9\n");
    EXPECT_EQ(ReadConversionPoints(dir.file("a.txt"), true).size(), 2u);
    dir.write("plain.txt", "1 2 3\n4 5 6\n7 8 9\n");
    EXPECT_EQ(ReadConversionPoints(dir.file("plain.txt"), false).size(), 3u);
    // Fewer points than announced is refused with both counts named.
    dir.write("short.txt", "{ 5 }\n1 2 3\n");
    EXPECT_NE(ErrorMessage([&] {
                  ReadConversionPoints(dir.file("short.txt"), true);
              }).find("announces 5 points but holds 1"),
              std::string::npos);
}

}  // namespace
}  // namespace orv::test
