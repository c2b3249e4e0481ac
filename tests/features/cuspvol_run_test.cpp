// The cusp volume pipelines without the window: the built-in engine in process on grids in
// a temporary folder, in both dialects, the digitised outline handed in as a file.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "engine/grid/gridfile.h"
#include "features/cuspvol.h"
#include "features/cuspvol_run.h"
#include "platform/core/errors.h"
#include "shared/scratch.h"
#include "support/recording_feedback.h"
#include "support/text_lines.h"
#include "surfer/surfer_fixture.h"

namespace orv::test {
namespace {

// The tilted basal plane under the cusp.
double CuspRunBase(double x, double y) {
    return 0.1 * x + 0.05 * y;
}

class CuspVolRun : public SurferTest, public ::testing::WithParamInterface<int> {
  protected:
    // A cone of radius 4 and height 4 at (5, 5) standing on the tilted plane, over
    // [0, 10]^2 at spacing 0.1, with the plane's own grid; the outline an octagon around
    // the cone's foot.
    void SetUp() override {
        SurferTest::SetUp();
        UseVersion(GetParam());
        app = AttachSurfer(false);
        Grid("c1.grd", [](double x, double y) {
            return CuspRunBase(x, y) + std::max(0.0, 4 - std::hypot(x - 5, y - 5));
        });
        Grid("c1plane.grd", CuspRunBase);
        std::ostringstream s;
        for (int k = 0; k < 8; ++k)
            s << 5 + 4.8 * std::cos(k * M_PI / 4) << "," << 5 + 4.8 * std::sin(k * M_PI / 4)
              << "\r\n";
        outline = s.str();
        dir.write("digit.dat", outline);
    }
    void Grid(const std::string& name, const std::function<double(double, double)>& f) const {
        std::ofstream o(dir.file(name), std::ios::binary);
        o.precision(17);
        o << "DSAA\r\n101 101\r\n0 10\r\n0 10\r\n0 6\r\n";
        for (int r = 0; r <= 100; ++r) {
            for (int c = 0; c <= 100; ++c)
                o << f(c * 0.1, r * 0.1) << " ";
            o << "\r\n";
        }
    }
    std::set<std::string> Files() const {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            names.insert(e.path().filename().string());
        return names;
    }
    // No file or folder of this process's steps is left in the temporary folder.
    static void NoScratchLeft() {
        const std::string ours = ScratchPrefix();
        for (const auto& e :
             std::filesystem::directory_iterator(std::filesystem::temp_directory_path()))
            EXPECT_NE(e.path().filename().string().rfind(ours, 0), 0u) << e.path();
    }
    std::set<std::string> Inputs() const { return {"c1.grd", "c1plane.grd", "digit.dat"}; }
    CuspBlankOptions Blank() const {
        return {.topoGrid = dir.file("c1.grd"),
                .planeGrid = dir.file("c1plane.grd"),
                .planeFormula = dir.file("c1planeform.txt"),
                .outline = dir.file("digit.dat"),
                .stem = dir.file("c1pa")};
    }
    // Five planes from the tip at 4 down to the cone's foot: four intervals along the
    // plane tilted by theta (tan^2 theta = 0.1^2 + 0.05^2) one unit of height apart.
    CuspVolumeOptions Volumes() const {
        return {.blankedGrid = dir.file("c1pab.grd"),
                .planeGrid = dir.file("c1plane.grd"),
                .planeFormula = dir.file("c1planeform.txt"),
                .slopeA = 0.1,
                .slopeB = 0.05,
                .tip = 4,
                .tipText = "4",
                .intervals = 4,
                .interval = std::sqrt(1 + 0.01 + 0.0025),
                .divisorText = "50",
                .table = dir.file("c1pa-50_cuspvolresults.csv"),
                .keepIn = {}};
    }

    SurferRef app;
    RecordingFeedback progress;
    std::string outline;
};

// The outline copied beside the grid with its closed blanking polygon, the topography
// blanked outside it and the heights above the tilted plane: 0 at the cone's foot, 4 at
// its tip. Nothing else is left in the folder, and the run names its four files.
TEST_P(CuspVolRun, BlankingKeepsTheCuspAndMeasuresItAboveThePlane) {
    const CuspBlankResult r = RunCuspBlank(app, Blank(), progress);
    EXPECT_EQ(progress.Written(),
              (std::vector<std::string>{dir.file("c1papoints.dat"), dir.file("c1papoints.bln"),
                                        dir.file("c1pab.grd"), dir.file("c1pabtmp.grd")}));
    EXPECT_EQ(r.blankedGrid, dir.file("c1pab.grd"));
    EXPECT_EQ(r.heightGrid, dir.file("c1pabtmp.grd"));
    EXPECT_NEAR(r.zMin, 0, 1e-5);
    EXPECT_NEAR(r.zMax, 4, 1e-5);
    std::set<std::string> want = Inputs();
    want.insert({"c1papoints.dat", "c1papoints.bln", "c1pab.grd", "c1pabtmp.grd"});
    EXPECT_EQ(Files(), want);
    EXPECT_EQ(dir.read("c1papoints.dat"), outline);
    // Eight points closed by the first: the count line and nine vertices.
    EXPECT_EQ(SplitLines(dir.read("c1papoints.bln")).size(), 10u);

    const engine::Grid b = engine::ReadGridFile(r.blankedGrid);
    const engine::Grid h = engine::ReadGridFile(r.heightGrid);
    auto node = [](const engine::Grid& g, int c, int r) { return g.z[r * g.nCols + c]; };
    EXPECT_GT(node(b, 0, 0), 1e37);  // a corner, outside the outline
    EXPECT_GT(node(h, 0, 0), 1e37);
    EXPECT_NEAR(node(b, 50, 50), CuspRunBase(5, 5) + 4, 1e-5);
    EXPECT_NEAR(node(h, 50, 50), 4, 1e-5);
    EXPECT_NEAR(node(h, 50, 92), 0, 1e-5);  // (5, 9.2): inside the outline, off the cone
}

// An outline of too few points, a plane the tip does not rise above, or a stop, leaves
// the files of the earlier run whole and adds none.
TEST_P(CuspVolRun, ABlankingRefusedOrStoppedLeavesTheEarlierFiles) {
    const char* names[] = {"c1papoints.dat", "c1papoints.bln", "c1pab.grd", "c1pabtmp.grd"};
    for (const char* n : names)
        dir.write(n, std::string("earlier ") + n);
    struct Case {
        const char* what;
        std::function<void()> set;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"two points", [&] { dir.write("digit.dat", "1,1\r\n2,2\r\n"); },
         [&] {
             try {
                 RunCuspBlank(app, Blank(), progress);
                 ADD_FAILURE() << "not refused";
             } catch (const UserError& e) {
                 EXPECT_NE(std::string(e.what()).find(dir.file("digit.dat") + " holds 2 points"),
                           std::string::npos)
                     << e.what();
             }
         }},
        // The plane raised 10 above the cone's foot: the tip, 4 above the foot, stands
        // 6 below it, found once the heights are measured and before anything is put in
        // place.
        {"plane above the tip",
         [&] {
             dir.write("digit.dat", outline);
             Grid("c1plane.grd", [](double x, double y) { return CuspRunBase(x, y) + 10; });
         },
         [&] {
             try {
                 RunCuspBlank(app, Blank(), progress);
                 ADD_FAILURE() << "not refused";
             } catch (const UserError& e) {
                 EXPECT_NE(std::string(e.what()).find(
                               "The cusp tip stands -6 above the " +
                               CuspPlaneNamed(dir.file("c1plane.grd"), dir.file("c1planeform.txt")) +
                               ": the cusp does not rise above that plane"),
                           std::string::npos)
                     << e.what();
             }
         }},
        {"stopped",
         [&] {
             Grid("c1plane.grd", CuspRunBase);
             progress.Cancel();
         },
         [&] { EXPECT_THROW(RunCuspBlank(app, Blank(), progress), OperationCancelled); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.set();
        c.run();
        for (const char* n : names)
            EXPECT_EQ(dir.read(n), std::string("earlier ") + n) << n;
        EXPECT_TRUE(progress.Written().empty());
        std::set<std::string> want = Inputs();
        want.insert(std::begin(names), std::end(names));
        EXPECT_EQ(Files(), want);
        NoScratchLeft();
    }
}

// A plane on the topography's lattice passes and leaves nothing, its check grid neither;
// one on another lattice is refused naming both grids and the plane's formula file.
TEST_P(CuspVolRun, ThePlaneMustLieOnTheTopographysLattice) {
    const CuspPlaneCheckOptions same{.topoGrid = dir.file("c1.grd"),
                                     .planeGrid = dir.file("c1plane.grd"),
                                     .planeFormula = dir.file("c1planeform.txt")};
    RunCuspPlaneCheck(app, same, progress);
    EXPECT_EQ(Files(), Inputs());
    NoScratchLeft();

    dir.write("c1mmplane.grd", "DSAA\r\n3 3\r\n0 10\r\n0 10\r\n0 0\r\n0 0 0\r\n0 0 0\r\n0 0 0\r\n");
    CuspPlaneCheckOptions other = same;
    other.planeGrid = dir.file("c1mmplane.grd");
    try {
        RunCuspPlaneCheck(app, other, progress);
        ADD_FAILURE() << "not refused";
    } catch (const UserError& e) {
        EXPECT_NE(std::string(e.what()).find(
                      "the topography grid " + dir.file("c1.grd") + " less the " +
                      CuspPlaneNamed(dir.file("c1mmplane.grd"), dir.file("c1planeform.txt"))),
                  std::string::npos)
            << e.what();
    }
    std::set<std::string> want = Inputs();
    want.insert("c1mmplane.grd");
    EXPECT_EQ(Files(), want);
    NoScratchLeft();
}

// Above each plane the cone's part above it: a cone of height and radius 4 - level. The
// table holds a line a plane; the planes are private unless kept, and kept ones go beside
// the table.
TEST_P(CuspVolRun, VolumesAboveThePlanesFromTheTipDown) {
    RunCuspBlank(app, Blank(), progress);
    const std::set<std::string> blanked = Files();
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        CuspVolumeOptions o = Volumes();
        if (keep) o.keepIn = dir.str() + "/";
        RecordingFeedback feedback;
        const CuspVolumeResult r = RunCuspVolumes(app, o, feedback);
        EXPECT_EQ(r.planes, 5);
        EXPECT_NEAR(r.verticalStep, 1, 1e-6);
        ASSERT_EQ(r.volumes.size(), 5u);
        ASSERT_EQ(r.areas.size(), 5u);
        for (int i = 0; i < 5; ++i) {
            const double rise = i;  // the tip is 4 above the plane, the level 4 - i
            const double cone = M_PI * std::pow(rise, 3) / 3;
            EXPECT_NEAR(r.volumes[i], cone, i == 0 ? 1e-6 : 0.02 * cone) << i;
            // The lateral surface of that cone, pi r sqrt(r^2 + h^2), r = h = rise (the tilt
            // of the plane adds a fraction of a percent); at the tip at most a cell.
            const double side = M_PI * rise * rise * std::sqrt(2.0);
            EXPECT_NEAR(r.areas[i], side, i == 0 ? 0.02 : 0.05 * side) << i;
        }
        const auto t = SplitLines(dir.read("c1pa-50_cuspvolresults.csv"));
        ASSERT_EQ(t.size(), 6u);
        EXPECT_EQ(t[0] + "\r\n", CuspVolTableHeader());
        for (int i = 1; i <= 5; ++i)
            EXPECT_EQ(t[i] + "\r\n",
                      CuspVolTableRow(i, 4 - r.verticalStep * (i - 1), "4", "50", r.verticalStep,
                                      o.interval, r.volumes[i - 1], r.areas[i - 1]))
                << i;
        std::set<std::string> want = blanked;
        want.insert("c1pa-50_cuspvolresults.csv");
        std::vector<std::string> written{dir.file("c1pa-50_cuspvolresults.csv")};
        for (int i = 1; keep && i <= 5; ++i) {
            want.insert("Plane" + std::to_string(i) + ".grd");
            written.push_back(o.keepIn + "Plane" + std::to_string(i) + ".grd");
        }
        EXPECT_EQ(Files(), want);
        EXPECT_EQ(feedback.Written(), written);
        NoScratchLeft();
        if (keep) {
            // The fifth plane lies at the cone's foot: the basal plane itself.
            const engine::Grid p = engine::ReadGridFile(dir.file("Plane5.grd"));
            EXPECT_NEAR(p.z[0], 0, 1e-5);
            EXPECT_NEAR(p.z[100], CuspRunBase(10, 0), 1e-5);
        }
    }
}

// A number of intervals out of range, a tip not above the plane, levels all above the
// cusp (no volume), or a stop: the earlier table stays and no plane is kept; the
// refusals name the plane.
TEST_P(CuspVolRun, RefusalsAndAStopWriteNothing) {
    RunCuspBlank(app, Blank(), progress);
    dir.write("c1pa-50_cuspvolresults.csv", "earlier table");
    const std::set<std::string> before = Files();
    const std::string plane = CuspPlaneNamed(dir.file("c1plane.grd"), dir.file("c1planeform.txt"));
    struct Case {
        const char* what;
        std::function<void(CuspVolumeOptions&)> set;
        std::string message;  // empty: a stop
    };
    const Case cases[] = {
        {"intervals", [](CuspVolumeOptions& o) { o.intervals = 10001; },
         "\"No. of intervals\" must lie between 0 and 10000; it is 10001."},
        {"tip at the plane", [](CuspVolumeOptions& o) { o.tip = 0; },
         "The cusp tip stands 0 above the " + plane + ": the cusp does not rise above"},
        {"levels above the cusp", [](CuspVolumeOptions& o) { o.tip = 100; },
         "The cusp has no volume above any of the 5 levels: its tip stands 100 above the " +
             plane},
        {"stopped", [](CuspVolumeOptions&) {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CuspVolumeOptions o = Volumes();
        o.keepIn = dir.str() + "/";
        c.set(o);
        RecordingFeedback feedback;
        if (c.message.empty()) feedback.Cancel();
        try {
            RunCuspVolumes(app, o, feedback);
            ADD_FAILURE() << "not refused";
        } catch (const UserError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            EXPECT_FALSE(c.message.empty());
        } catch (const OperationCancelled&) {
            EXPECT_TRUE(c.message.empty());
        }
        EXPECT_TRUE(feedback.Written().empty());
        EXPECT_EQ(dir.read("c1pa-50_cuspvolresults.csv"), "earlier table");
        EXPECT_EQ(Files(), before);
        NoScratchLeft();
    }
}

INSTANTIATE_TEST_SUITE_P(Dialects, CuspVolRun, ::testing::Values(6, 8),
                         [](const auto& info) { return "V" + std::to_string(info.param); });

}  // namespace
}  // namespace orv::test
