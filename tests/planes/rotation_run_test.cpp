// The rotations without their window, in both dialects: the area a rotation starts from
// (the whole grid's points, or those of the grid blanked outside a digitised outline),
// and the area turned into the frame of a plane or about the axes and regridded.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>

#include "engine/grid/gridfile.h"
#include "planes/rotation.h"
#include "planes/rotation_run.h"
#include "platform/core/errors.h"
#include "shared/scratch.h"
#include "support/recording_feedback.h"
#include "support/text_lines.h"
#include "surfer/surfer_fixture.h"

namespace orv::test {
namespace {

class RotateAreaRun : public SurferTest, public ::testing::WithParamInterface<int> {
  protected:
    // z = x + y over [0, 5] x [0, 4], nodes 1 apart in x and 0.5 in y.
    void SetUp() override {
        SurferTest::SetUp();
        UseVersion(GetParam());
        app = AttachSurfer(false);
        std::ofstream f(dir.file("t1.grd"), std::ios::binary);
        f << "DSAA\r\n6 9\r\n0 5\r\n0 4\r\n0 9\r\n";
        for (int r = 0; r <= 8; ++r) {
            for (int c = 0; c <= 5; ++c)
                f << c + 0.5 * r << " ";
            f << "\r\n";
        }
    }
    SurferRef app;
};

TEST_P(RotateAreaRun, TheWholeGridOrItsOutlinedAreaAsPoints) {
    RecordingFeedback progress;
    const RotateAreaResult whole = RunRotateArea(
        app, {.grid = dir.file("t1.grd"), .stem = dir.file("t1"), .outline = {}}, progress);
    EXPECT_EQ(whole.areaGrid, dir.file("t1.grd"));
    EXPECT_EQ(whole.areaPoints, dir.file("t1_tab.dat"));
    EXPECT_EQ(SplitLines(dir.read("t1_tab.dat")).size(), 6u * 9u);
    EXPECT_DOUBLE_EQ(whole.xInt, 1);
    EXPECT_DOUBLE_EQ(whole.yInt, 0.5);

    // A square digitised around the nodes x 1..3, y 1..2, closed into the outline: the
    // rest is blanked.
    EXPECT_EQ(progress.written, std::vector<std::string>{dir.file("t1_tab.dat")});
    progress.written.clear();
    dir.write("digit.dat", "0.5,0.75\r\n3.5,0.75\r\n3.5,2.25\r\n0.5,2.25\r\n");
    const RotateAreaResult area = RunRotateArea(
        app, {.grid = dir.file("t1.grd"), .stem = dir.file("t1"), .outline = dir.file("digit.dat")},
        progress);
    EXPECT_EQ(progress.written,
              (std::vector<std::string>{dir.file("t1_tap.dat"), dir.file("t1_tap.bln"),
                                        dir.file("t1_tab.grd"), dir.file("t1_tab.dat")}));
    EXPECT_EQ(dir.read("t1_tap.dat"), dir.read("digit.dat"));
    const std::vector<std::string> bln = SplitLines(dir.read("t1_tap.bln"));
    ASSERT_EQ(bln.size(), 6u);  // the count and flag, then the four points and the first again
    EXPECT_EQ(bln[1], bln[5]);
    EXPECT_EQ(area.areaGrid, dir.file("t1_tab.grd"));
    EXPECT_EQ(area.areaPoints, dir.file("t1_tab.dat"));
    const engine::Grid g = engine::ReadGridFile(area.areaGrid);
    int kept = 0;
    for (const double z : g.z)
        kept += engine::IsBlank(z) ? 0 : 1;
    EXPECT_EQ(kept, 3 * 3);
    EXPECT_EQ(SplitLines(dir.read("t1_tab.dat")).size(), 6u * 9u);  // blank nodes included
    EXPECT_DOUBLE_EQ(area.xInt, 1);
    EXPECT_DOUBLE_EQ(area.yInt, 0.5);

    // Two digitised points enclose nothing: refused naming the digit file, before the
    // engine blanks anything.
    std::filesystem::remove(dir.file("t1_tab.grd"));
    dir.write("two.dat", "1,1\r\n3,2\r\n");
    try {
        RunRotateArea(
            app,
            {.grid = dir.file("t1.grd"), .stem = dir.file("t1"), .outline = dir.file("two.dat")},
            progress);
        ADD_FAILURE() << "not refused";
    } catch (const UserError& e) {
        EXPECT_NE(std::string(e.what()).find(dir.file("two.dat")), std::string::npos) << e.what();
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("t1_tab.grd")));
}

// The points of the whole grid z = x + y, as "Enter grid" leaves them.
class RotateRun : public RotateAreaRun {
  protected:
    void SetUp() override {
        RotateAreaRun::SetUp();
        RecordingFeedback progress;
        area =
            RunRotateArea(app, {.grid = dir.file("t1.grd"), .stem = dir.file("t1"), .outline = {}},
                          progress)
                .areaPoints;
    }
    std::set<std::string> Files() const {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            names.insert(e.path().filename().string());
        return names;
    }
    static void NoScratchLeft() {
        for (const auto& e :
             std::filesystem::directory_iterator(std::filesystem::temp_directory_path()))
            EXPECT_NE(e.path().filename().string().rfind(ScratchPrefix(), 0), 0u) << e.path();
    }
    // The non-blank nodes of a grid, each as (x, y, z).
    static std::vector<Vec3> Nodes(const std::string& grid) {
        const engine::Grid g = engine::ReadGridFile(grid);
        std::vector<Vec3> v;
        for (int r = 0; r < g.nRows; ++r)
            for (int c = 0; c < g.nCols; ++c)
                if (!engine::IsBlank(g.at(c, r))) v.push_back({g.X(c), g.Y(r), g.at(c, r)});
        return v;
    }
    std::string area;
    RecordingFeedback feedback;
};

// Turned into the frame of its own plane, the grid lies flat at the plane's height above
// the origin (0 for z = x + y); the turned points stay beside the grid.
TEST_P(RotateRun, ByItsOwnPlaneTheGridLiesFlat) {
    const RotateByPlaneResult r = RunRotateByPlane(
        app,
        {.areaPoints = area, .stem = dir.file("t1"), .plane = {1, 1, 0}, .xInt = 0.5, .yInt = 0.5},
        feedback);
    EXPECT_EQ(feedback.written, (std::vector<std::string>{r.points, r.grid}));
    EXPECT_EQ(SplitLines(dir.read("t1trs.dat")).size(), 6u * 9u);
    const std::vector<Vec3> nodes = Nodes(r.grid);
    EXPECT_GT(nodes.size(), 20u);
    for (const Vec3& n : nodes)
        EXPECT_NEAR(n.z, 0, 1e-9);
}

// Turned about x by 45 degrees, z = x + y becomes z' = z cos a - y sin a = x / sqrt 2, a
// plane the regridding keeps exactly; the turned points go with the run.
TEST_P(RotateRun, AboutXTheHeightsTurnRigidly) {
    const std::set<std::string> before = Files();
    RunRotateXY(app,
                {.areaPoints = area,
                 .aboutX = true,
                 .aboutY = false,
                 .ax = RotationRadians(45),
                 .ay = 0,
                 .xInt = 0.5,
                 .yInt = 0.5,
                 .outGrid = dir.file("t1trs45x.grd")},
                feedback);
    EXPECT_EQ(feedback.written, (std::vector<std::string>{dir.file("t1trs45x.grd")}));
    std::set<std::string> after = before;
    after.insert("t1trs45x.grd");
    EXPECT_EQ(Files(), after);
    NoScratchLeft();
    const std::vector<Vec3> nodes = Nodes(dir.file("t1trs45x.grd"));
    EXPECT_GT(nodes.size(), 20u);
    for (const Vec3& n : nodes)
        EXPECT_NEAR(n.z, n.x / std::sqrt(2.0), 1e-6) << n.x << " " << n.y;  // floats under v6
}

// A spacing of 0, no axis, or a stop: nothing is written.
TEST_P(RotateRun, RefusalsAndAStopWriteNothing) {
    const std::set<std::string> before = Files();
    const RotateXYOptions xy{.areaPoints = area,
                             .aboutX = true,
                             .aboutY = true,
                             .ax = 0.1,
                             .ay = 0.2,
                             .xInt = 0.5,
                             .yInt = 0.5,
                             .outGrid = dir.file("out.grd")};
    struct Case {
        const char* what;
        std::function<void()> run;
        const char* message;  // empty: a stop
    };
    const Case cases[] = {
        {"no spacing",
         [&] {
             RotateXYOptions o = xy;
             o.yInt = 0;
             RunRotateXY(app, o, feedback);
         },
         "Choose x and y intervals for new grid"},
        {"no axis",
         [&] {
             RotateXYOptions o = xy;
             o.aboutX = o.aboutY = false;
             RunRotateXY(app, o, feedback);
         },
         "Choose axis to rotate around"},
        {"plane, no spacing",
         [&] {
             RunRotateByPlane(app,
                              {.areaPoints = area,
                               .stem = dir.file("t1"),
                               .plane = {1, 1, 0},
                               .xInt = -1,
                               .yInt = 0.5},
                              feedback);
         },
         "Choose x and y intervals for new grid"},
        {"stopped turning about the axes",
         [&] {
             feedback.Cancel();
             RunRotateXY(app, xy, feedback);
         },
         ""},
        {"stopped turning into the plane",
         [&] {
             RunRotateByPlane(app,
                              {.areaPoints = area,
                               .stem = dir.file("t1"),
                               .plane = {1, 1, 0},
                               .xInt = 0.5,
                               .yInt = 0.5},
                              feedback);
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.run();
            ADD_FAILURE() << "not refused";
        } catch (const UserError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        } catch (const OperationCancelled&) {
            EXPECT_STREQ(c.message, "");
        }
        EXPECT_EQ(Files(), before);
        EXPECT_TRUE(feedback.written.empty());
        NoScratchLeft();
    }
}

// An area point file holding a point at x = 1e19 (a slip of an edited file) would make
// a lattice of 1e19 columns: both rotations refuse it naming the file, before anything is
// written.
TEST_P(RotateRun, PointsNoGridCanHoldAreRefusedBeforeAnythingIsWritten) {
    dir.write("far.dat", dir.read("t1_tab.dat") + "1e19,0,1\r\n");
    const std::set<std::string> before = Files();
    auto refused = [&](const std::function<void()>& run) {
        try {
            run();
            ADD_FAILURE() << "not refused";
        } catch (const UserError& e) {
            const std::string m = e.what();
            EXPECT_EQ(m.find("The points of " + dir.file("far.dat")), 0u) << m;
            EXPECT_NE(m.find("E+1"), std::string::npos) << m;  // the far point and its columns
        }
        EXPECT_EQ(Files(), before);
        EXPECT_TRUE(feedback.written.empty());
        NoScratchLeft();
    };
    refused([&] {
        RunRotateXY(app,
                    {.areaPoints = dir.file("far.dat"),
                     .aboutX = true,
                     .aboutY = false,
                     .ax = 0,
                     .ay = 0,
                     .xInt = 0.5,
                     .yInt = 0.5,
                     .outGrid = dir.file("out.grd")},
                    feedback);
    });
    refused([&] {
        RunRotateByPlane(app,
                         {.areaPoints = dir.file("far.dat"),
                          .stem = dir.file("t1"),
                          .plane = {0.1, 0.1, 0},
                          .xInt = 0.5,
                          .yInt = 0.5},
                         feedback);
    });
}

INSTANTIATE_TEST_SUITE_P(BothDialects, RotateAreaRun, ::testing::Values(6, 8));
INSTANTIATE_TEST_SUITE_P(BothDialects, RotateRun, ::testing::Values(6, 8));

}  // namespace
}  // namespace orv::test
