// The plane fit and the plane perpendicular to an occlusal vector without their window:
// the built-in engine in process on a plane grid in a temporary folder, in both dialects,
// the digitised points handed in as a file.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "engine/grid/gridfile.h"
#include "planes/planefit_run.h"
#include "platform/core/errors.h"
#include "support/recording_feedback.h"
#include "surfer/planes.h"
#include "surfer/surfer_fixture.h"

namespace orv::test {
namespace {

class PlaneFitRun : public SurferTest, public ::testing::WithParamInterface<int> {
  protected:
    void SetUp() override {
        SurferTest::SetUp();
        UseVersion(GetParam());
        app = AttachSurfer(false);
    }
    std::set<std::string> Files() const {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            names.insert(e.path().filename().string());
        return names;
    }
    PlaneFitOptions Fit(int choice, const std::string& other, bool intersection) const {
        return {.gridPath = dir.file("m1.grd"),
                .folder = dir.str() + "/",
                .stem = dir.file("m1"),
                .points = dir.file("m1pl.dat"),
                .choice = choice,
                .otherText = other,
                .intersection = intersection};
    }
    // The engine's own report files under version 8, beside the grid.
    std::vector<std::string> Reports(const std::string& copy) const {
        return PlaneReportFiles(dir.str() + "/", dir.file(copy));
    }
    SurferRef app;
    RecordingFeedback feedback;
};

// Four of five points on the plane give the plane; its formula goes into the result and,
// as written, into the formula file; the plane grid has the topography's lattice; the
// intersection grid is the higher of the two.
TEST_P(PlaneFitRun, ThePlaneThroughPointsOnAPlaneIsThatPlane) {
    const Plane plane{0.125, -0.5, 4.0};
    WritePlaneGrid("m1.grd", plane);
    // The fifth point is off the plane's grid: only the first four are used.
    dir.write("m1pl.dat", "1,1\r\n8.5,2\r\n4,7.25\r\n2.5,5\r\n90 70\r\n");
    const PlaneFitResult r = RunPlaneFit(app, Fit(3, "4", true), feedback);
    EXPECT_EQ(r.count, 4);
    const PlaneCoefs f = ReadPlaneFormula(r.formula);
    EXPECT_NEAR(f.a, plane.a, 1e-9);
    EXPECT_NEAR(f.b, plane.b, 1e-9);
    EXPECT_NEAR(f.c, plane.c, 1e-9);
    EXPECT_EQ(dir.read("m1planeform.txt"), r.formula + "\r\n");
    const engine::Grid g = engine::ReadGridFile(r.planeGrid);
    EXPECT_EQ(g.nCols, 11);
    EXPECT_EQ(g.nRows, 9);
    EXPECT_NEAR(g.at(10, 8), plane(10, 8), 1e-9);
    EXPECT_EQ(r.intersectionGrid, dir.file("m1top+plane.grd"));
    const engine::Grid both = engine::ReadGridFile(r.intersectionGrid);
    EXPECT_NEAR(both.at(3, 3), plane(3, 3), 1e-9);
    std::vector<std::string> told{dir.file("m1plz.dat"), dir.file("m1plane.grd")};
    for (const std::string& f : Reports("m1plane_report.txt"))
        told.push_back(f);
    told.insert(told.end(), {dir.file("m1planeform.txt"), dir.file("m1top+plane.grd")});
    EXPECT_EQ(feedback.written, told);
    std::set<std::string> files{"m1.grd", "m1pl.dat"};
    for (const std::string& f : told)
        files.insert(std::filesystem::path(f).filename().string());
    if (GetParam() == 6) files.insert("volume.dat");  // the grid's geometry, as read
    EXPECT_EQ(Files(), files);
}

// A point count that gives no plane is refused before any engine call: nothing written.
TEST_P(PlaneFitRun, ACountThatGivesNoPlaneIsRefusedBeforeAnythingIsWritten) {
    WritePlaneGrid("m1.grd");
    dir.write("m1pl.dat", "1,1\r\n8.5,2\r\n4,7.25\r\n");
    struct Case {
        int choice;
        const char* other;
    };
    for (const Case& c : {Case{3, "7"}, Case{3, "2"}, Case{3, "abc"}}) {
        SCOPED_TRACE(c.other);
        EXPECT_THROW(RunPlaneFit(app, Fit(c.choice, c.other, true), feedback), UserError);
        EXPECT_EQ(Files(), (std::set<std::string>{"m1.grd", "m1pl.dat"}));
        EXPECT_TRUE(feedback.written.empty());
    }
}

// V = (1, 0, 1) made with the facet normal (-1, 0, 1): the plane at right angles to V
// through the origin is z = -x. A vector without upward part makes that plane upright:
// refused before anything is written.
TEST_P(PlaneFitRun, ThePlanePerpendicularToTheVector) {
    WritePlaneGrid("m1.grd", Plane{0.5, 0, 3});
    const OccVectorPlaneOptions o{.gridPath = dir.file("m1.grd"),
                                  .folder = dir.str() + "/",
                                  .stem = dir.file("m1"),
                                  .v = {1, 0, 1},
                                  .n = {-1, 0, 1}};
    const OccVectorPlaneResult r = RunOccVectorPlane(app, o, feedback);
    const PlaneCoefs f = ReadPlaneFormula(r.formula);
    EXPECT_NEAR(f.a, -1, 1e-9);
    EXPECT_NEAR(f.b, 0, 1e-9);
    EXPECT_NEAR(f.c, 0, 1e-9);
    EXPECT_EQ(r.planeGrid, dir.file("m1ovplane.grd"));
    EXPECT_EQ(r.formulaFile, dir.file("m1ovplaneform.txt"));
    EXPECT_EQ(dir.read("m1ovplaneform.txt"), r.formula + "\r\n");
    const engine::Grid g = engine::ReadGridFile(r.planeGrid);
    EXPECT_NEAR(g.at(10, 8), -10, 1e-9);
    ASSERT_GE(feedback.written.size(), 3u);
    EXPECT_EQ(feedback.written.front(), dir.file("m1_ovplpts.dat"));
    EXPECT_EQ(feedback.written.back(), dir.file("m1ovplaneform.txt"));

    for (const char* f : {"m1_ovplpts.dat", "m1ovplane.grd", "m1ovplaneform.txt"})
        std::filesystem::remove(dir.file(f));
    feedback.written.clear();
    OccVectorPlaneOptions flat = o;
    flat.v = {1, 0, 0};
    const std::set<std::string> before = Files();
    EXPECT_THROW(RunOccVectorPlane(app, flat, feedback), UserError);
    EXPECT_EQ(Files(), before);
    EXPECT_TRUE(feedback.written.empty());
}

INSTANTIATE_TEST_SUITE_P(BothDialects, PlaneFitRun, ::testing::Values(6, 8));

}  // namespace
}  // namespace orv::test
