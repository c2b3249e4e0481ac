// The occlusal vector from two digitised points already copied beside the grid, without
// a window or a prompt: in both dialects, and under version 8 with the residuals called
// by name and by position.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "planes/planefit.h"
#include "platform/core/errors.h"
#include "support/recording_feedback.h"
#include "surfer/surfer_fixture.h"

namespace orv::test {
namespace {

struct OccVectorDialect {
    int version;
    bool v8Positional;
};

class OccVectorRun : public SurferTest, public ::testing::WithParamInterface<OccVectorDialect> {
  protected:
    void SetUp() override {
        SurferTest::SetUp();
        UseVersion(GetParam().version);
        app = AttachSurfer(false);
    }
    // The step on m1.grd for the code "prpa", the two points already digitised.
    OccVectorOptions Options(bool carnassial, const std::string& points) const {
        OccVectorOptions opt;
        opt.folder = dir.str() + "/";
        opt.gridPath = dir.file("m1.grd");
        opt.base = "m1";
        opt.stem = opt.folder + "m1prpa";
        opt.tag = carnassial ? "_ctp" : "_ovp";
        opt.carnassial = carnassial;
        opt.v8Positional = GetParam().v8Positional;
        dir.write("m1prpa" + opt.tag + ".dat", points);
        return opt;
    }
    static void ExpectNear(const Vec3& got, const Vec3& want) {
        EXPECT_NEAR(got.x, want.x, 1e-9);
        EXPECT_NEAR(got.y, want.y, 1e-9);
        EXPECT_NEAR(got.z, want.z, 1e-9);
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(dir.file(name)); }
    SurferRef app;
};

TEST_P(OccVectorRun, TwoPointsGiveTheirDifferenceWithTheGridsHeights) {
    WritePlaneGrid("m1.grd");  // z = 0.5x - 0.25y + 3
    const OccVectorOptions opt = Options(false, "5,6\r\n5,2\r\n");
    // The two-point step reads no facet plane: none is there.
    EXPECT_FALSE(ReadOccVectorFacet(opt));
    RecordingFeedback feedback;
    const OccVectorResult r = RunOccVector(app, opt, feedback);
    ExpectNear(r.v, {0, 4, -1});
    ExpectNear(r.points.p1, {5, 6, 4});
    ExpectNear(r.points.p2, {5, 2, 5});
    ExpectNear(r.points.n, {0, 0, 0});
    EXPECT_EQ(OccVectorPointFile(opt), dir.file("m1prpa_ovp.dat"));
    EXPECT_TRUE(Exists("m1prpa_ovpz.dat"));
    EXPECT_FALSE(Exists("m1prpa_ovp0.dat"));  // the probe goes once the heights are read
    EXPECT_EQ(feedback.written, std::vector<std::string>{dir.file("m1prpa_ovpz.dat")});
}

TEST_P(OccVectorRun, CuspTipsCrossedWithTheFacetNormalPointUp) {
    // Tips one unit apart along y on a grid rising along x; the facet plane z = x has
    // the upward normal (-1, 0, 1): V = n x d = (-1, 0, -1), turned up to (1, 0, 1).
    WritePlaneGrid("m1.grd", Plane{0.5, 0, 3});
    dir.write("m1planeform.txt", "z(x,y) = 0 + 0y + 1x\r\n");
    const OccVectorOptions opt = Options(true, "2,3\r\n2,2\r\n");
    EXPECT_EQ(OccVectorFacetFile(opt), dir.file("m1planeform.txt"));
    OccVectorOptions withFacet = opt;
    withFacet.facet = ReadOccVectorFacet(opt);
    ASSERT_TRUE(withFacet.facet);
    RecordingFeedback feedback;
    const OccVectorResult r = RunOccVector(app, withFacet, feedback);
    ExpectNear(r.v, {1, 0, 1});
    ExpectNear(r.points.p1, {2, 3, 4});
    ExpectNear(r.points.p2, {2, 2, 4});
    ExpectNear(r.points.n, {-1, 0, 1});
    EXPECT_TRUE(Exists("m1prpa_ctp.dat"));
    EXPECT_TRUE(Exists("m1prpa_ctpz.dat"));
}

TEST_P(OccVectorRun, WhatGivesNoDirectionIsRefusedNamingItsFile) {
    struct Case {
        Plane grid;
        const char* facet;  // nullptr: the two-point step
        const char* points;
        std::string message;
    };
    const Case cases[] = {
        {Plane{}, nullptr, "4,4\r\n4,4\r\n",
         "The two digitised points of " + dir.file("m1prpa_ovp.dat") + " coincide"},
        {Plane{0.5, 0, 3}, "z(x,y) = 0 + 0y + 1x\r\n", "2,2\r\n2,2\r\n",
         "The two digitised points of " + dir.file("m1prpa_ctp.dat") + " coincide"},
        // On z = 20 - x the tips (2, 2) and (3, 2) lie along the facet normal (-1, 0, 1).
        {Plane{-1, 0, 20}, "z(x,y) = 0 + 0y + 1x\r\n", "2,2\r\n3,2\r\n",
         "The line between the two cusp tips of " + dir.file("m1prpa_ctp.dat") +
             " runs along the normal of the facet plane in " + dir.file("m1planeform.txt")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        WritePlaneGrid("m1.grd", c.grid);
        if (c.facet) dir.write("m1planeform.txt", c.facet);
        const OccVectorOptions opt = Options(c.facet != nullptr, c.points);
        try {
            RecordingFeedback feedback;
            RunOccVector(app, opt, feedback);
            ADD_FAILURE() << "no error";
        } catch (const UserError& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
        }
    }
}

TEST_P(OccVectorRun, AMissingOrBadFacetPlaneIsReportedNamingIt) {
    WritePlaneGrid("m1.grd");
    const OccVectorOptions opt = Options(true, "2,3\r\n2,2\r\n");
    for (const char* content : {static_cast<const char*>(nullptr), "not a formula\r\n"}) {
        SCOPED_TRACE(content ? content : "no file");
        std::filesystem::remove(dir.file("m1planeform.txt"));
        if (content) dir.write("m1planeform.txt", content);
        try {
            ReadOccVectorFacet(opt);
            ADD_FAILURE() << "no error";
        } catch (const UserError& e) {
            EXPECT_NE(std::string(e.what()).find(dir.file("m1planeform.txt")), std::string::npos)
                << e.what();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BothDialects, OccVectorRun,
                         ::testing::Values(OccVectorDialect{6, false}, OccVectorDialect{8, false},
                                           OccVectorDialect{8, true}),
                         [](const auto& info) {
                             return "V" + std::to_string(info.param.version) +
                                    (info.param.v8Positional ? "Positional" : "");
                         });

}  // namespace
}  // namespace orv::test
