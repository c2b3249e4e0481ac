// The capture area without the window: the built-in engine in process on a grid in a
// temporary folder, in both dialects, the crest and the capture points handed in as the
// window hands them.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "features/capture_run.h"
#include "platform/core/errors.h"
#include "support/recording_feedback.h"
#include "surfer/planes.h"
#include "surfer/surfer_fixture.h"

namespace orv::test {
namespace {

// The trough z = x^2 / 10 over [0, 10] x [0, 8], seen along V = (0, 1, 0): the frame is
// u = -z, v = -x, w = y. Capture points at y = 7 cap the area at w = 7; a crest at y = 3
// lies 4 below, so the strip stands 4 high over the crest's length.
class CaptureRun : public SurferTest, public ::testing::WithParamInterface<int> {
  protected:
    void SetUp() override {
        SurferTest::SetUp();
        UseVersion(GetParam());
        app = AttachSurfer(false);
        std::ofstream o(dir.file("t1.grd"), std::ios::binary);
        o << "DSAA\r\n11 9\r\n0 10\r\n0 8\r\n0 10\r\n";
        for (int r = 0; r < 9; ++r) {
            for (int c = 0; c < 11; ++c)
                o << 0.1 * c * c << " ";
            o << "\r\n";
        }
    }
    // The crest at y = 3 from x0 to x1, one point per unit.
    CaptureAreaOptions Crest(int x0, int x1) const {
        CaptureAreaOptions o;
        o.crest = {.gridPath = dir.file("t1.grd"),
                   .stem = dir.file("t1prcd"),
                   .crestFile = dir.file("t1prcd_crp.dat"),
                   .points = {}};
        for (int x = x0; x <= x1; ++x)
            o.crest.points.push_back({static_cast<double>(x), 3});
        o.occ = {0, 1, 0};
        o.capture = {Vec3{2, 7, 0.4}, Vec3{8, 7, 6.4}, Vec3{5, 7, 2.5}};
        return o;
    }
    static double CrestLength(int x0, int x1) {
        double len = 0;
        for (int x = x0; x < x1; ++x)
            len += std::sqrt(1 + std::pow(0.1 * (2 * x + 1), 2));
        return len;
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(dir.file(name)); }

    SurferRef app;
    RecordingFeedback progress;
};

// The crest on the grid, and one starting two units off it: the rows off the grid are
// counted and left out, the strip runs over the rest. Every file is told as it is made.
TEST_P(CaptureRun, StripBetweenTheCrestAndTheCapturePlane) {
    struct Case {
        int x0;
        int blankRows, sliceRows;
        int from;  // the crest's first x on the grid
    };
    for (const Case& c : {Case{1, 0, 9, 1}, Case{-2, 2, 12, 0}}) {
        SCOPED_TRACE(c.x0);
        progress.written.clear();
        const CaptureAreaResult r = RunCaptureArea(app, Crest(c.x0, 9), progress);
        std::vector<std::string> told;
        for (const char* f : {"t1prcd_crp.bln", "t1prcd_crsl.dat", "t1prcd_crsltrz.dat",
                              "t1prcd_CPlpt.dat", "t1prcd_CPlpt.grd"})
            told.push_back(dir.file(f));
        for (const std::string& f : CapturePlaneReportFiles(dir.file("t1prcd_report.txt")))
            told.push_back(f);
        for (const char* f : {"t1prcdplaneform.txt", "t1prcd_crsltrpp0.dat", "t1prcd_crsltrppZ.dat",
                              "t1prcd_capresults.csv"})
            told.push_back(dir.file(f));
        EXPECT_EQ(progress.written, told);
        EXPECT_EQ(r.blankRows, c.blankRows);
        EXPECT_EQ(r.sliceRows, c.sliceRows);
        ASSERT_EQ(r.areas.segments.size(), static_cast<std::size_t>(9 - c.from));
        for (int k = 0; k < 9 - c.from; ++k) {
            const double half = 4 * CrestLength(c.from + k, c.from + k + 1) / 2;
            EXPECT_NEAR(r.areas.segments[k][0], half, 2e-3) << k;
            EXPECT_NEAR(r.areas.segments[k][1], half, 2e-3) << k;
        }
        EXPECT_NEAR(r.areas.total, 4 * CrestLength(c.from, 9), 1e-2);
        EXPECT_EQ(dir.read("t1prcd_capresults.csv"), CaptureTableText(r.areas));
        EXPECT_EQ(std::stoi(dir.read("t1prcd_crp.bln")), 9 - c.x0 + 1);
        for (const char* f :
             {"t1prcd_crsl.dat", "t1prcd_crsltrz.dat", "t1prcd_CPlpt.dat", "t1prcd_CPlpt.grd",
              "t1prcd_crsltrpp0.dat", "t1prcd_crsltrppZ.dat", "t1prcdplaneform.txt"})
            EXPECT_TRUE(Exists(f)) << f;
        // The cap at w = 7, nearly.
        const std::string formula = dir.read("t1prcdplaneform.txt");
        EXPECT_EQ(formula.substr(0, 9), "z(x,y) = ");
        EXPECT_NEAR(std::stod(formula.substr(9, formula.find(" + ") - 9)), 7, 1e-3);
    }
}

TEST_P(CaptureRun, ACrestWithoutTwoPointsOrOffTheGridIsRefusedBeforeTheCap) {
    struct Case {
        int x0, x1;
        const char* message;
    };
    const Case cases[] = {
        {4, 4, "has 1 point; a crest needs two or more"},
        {-6, -3, "No point of the crest in "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            RunCaptureArea(app, Crest(c.x0, c.x1), progress);
            ADD_FAILURE() << "not refused";
        } catch (const UserError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(dir.file("t1prcd_crp.dat")), std::string::npos)
                << e.what();
        }
        EXPECT_FALSE(Exists("t1prcd_CPlpt.dat"));
        EXPECT_FALSE(Exists("t1prcd_capresults.csv"));
    }
}

// Capture points on a plane that holds the occlusal vector (the ramp z = x / 2 read along
// (2, 0, 1) / sqrt(5)): seen along the vector they lie on one line, so their plane's
// height in the frame would be rounding noise. Refused before anything is written.
TEST_P(CaptureRun, CapturePointsOnAPlaneThroughTheVectorAreRefusedBeforeAnythingIsWritten) {
    std::filesystem::remove(dir.file("t1.grd"));
    WritePlaneGrid("t1.grd", {.a = 0.5, .b = 0, .c = 0});
    CaptureAreaOptions o = Crest(1, 9);
    o.occ = {2 / std::sqrt(5.0), 0, 1 / std::sqrt(5.0)};
    o.capture = {Vec3{1, 0.5, 0.5}, Vec3{3, 2.5, 1.5}, Vec3{2.5, 1, 1.25}};
    try {
        RunCaptureArea(app, o, progress);
        ADD_FAILURE() << "not refused";
    } catch (const UserError& e) {
        const std::string m = e.what();
        EXPECT_NE(m.find("capture points 1 (1, 0.5, 0.5), 2 (3, 2.5, 1.5) and 3 (2.5, 1, 1.25)"),
                  std::string::npos)
            << m;
        EXPECT_NE(m.find("90.00 degrees"), std::string::npos) << m;
    }
    EXPECT_TRUE(progress.written.empty());
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"t1.grd"});
}

// The capture points get the trough's heights at their places; a point off the grid is
// refused naming it.
TEST_P(CaptureRun, CapturePointsTakeTheGridsHeights) {
    dir.write("t1prcd_CPlp.dat", "2,7\r\n8,7\r\n5,7\r\n1,1\r\n");
    RunFeedback feedback;
    const CapturePointsOptions o{.gridPath = dir.file("t1.grd"),
                                 .points = dir.file("t1prcd_CPlp.dat"),
                                 .stem = dir.file("t1prcd")};
    const std::array<Vec3, 3> p = RunCapturePoints(app, o, feedback);
    const Vec3 want[] = {{2, 7, 0.4}, {8, 7, 6.4}, {5, 7, 2.5}};
    for (int j = 0; j < 3; ++j) {
        EXPECT_NEAR(p[j].x, want[j].x, 1e-12) << j;
        EXPECT_NEAR(p[j].y, want[j].y, 1e-12) << j;
        EXPECT_NEAR(p[j].z, want[j].z, 1e-6) << j;
    }
    EXPECT_EQ(feedback.Written(), std::vector<std::string>{dir.file("t1prcd_CPlpz.dat")});
    EXPECT_FALSE(Exists("t1prcd_CPlp0.dat"));

    dir.write("t1prcd_CPlp.dat", "2,7\r\n80,7\r\n5,7\r\n");
    try {
        RunCapturePoints(app, o, feedback);
        ADD_FAILURE() << "not refused";
    } catch (const UserError& e) {
        EXPECT_NE(std::string(e.what()).find("80"), std::string::npos) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Dialects, CaptureRun, ::testing::Values(6, 8),
                         [](const auto& info) { return "V" + std::to_string(info.param); });

}  // namespace
}  // namespace orv::test
