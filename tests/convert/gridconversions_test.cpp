// The grid conversions as runs without their window, on the engine running in the test, in
// both dialects: what each writes, what it refuses before writing, and what a stop or a
// full disk leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "convert/gridconversions.h"
#include "engine/grid/gridfile.h"
#include "platform/core/errors.h"
#include "platform/vrmlscene.h"
#include "shared/scratch.h"
#include "shell/controls.h"
#include "support/child_process.h"
#include "support/recording_feedback.h"
#include "surfer/enginecalls.h"
#include "surfer/surfer_fixture.h"

namespace orv::test {
namespace {

namespace fs = std::filesystem;

class GridConversionRun : public SurferTest, public ::testing::WithParamInterface<int> {
  protected:
    void SetUp() override {
        SurferTest::SetUp();
        UseVersion(GetParam());
        app = AttachSurfer(false);
    }
    void TearDown() override {
        // No private export or point file of a run left in the temporary folder.
        const std::string ours = ScratchPrefix();
        for (const auto& e : fs::directory_iterator(fs::temp_directory_path()))
            EXPECT_NE(e.path().filename().string().rfind(ours, 0), 0u) << e.path();
        SurferTest::TearDown();
    }
    std::set<std::string> Files() const {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(dir.path()))
            names.insert(e.path().filename().string());
        return names;
    }
    static std::size_t LineCount(const std::string& text) {
        return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    }
    // A Picza scan of 11 x 11 points 10 counts apart, heights 4 c + 8 r counts.
    std::string WritePicza(const std::string& name) const {
        std::string pix =
            "VERSION=5\r\nX\r\n10\r\nY\r\n10\r\nZ\r\n0\r\nD\r\n0\r\nB\r\n0\r\nW\r\n"
            "0,0,100,100\r\nL\r\n210\r\n";
        for (int r = 0; r <= 10; ++r) {
            pix += "S\r\n";
            for (int c = 0; c <= 10; ++c)
                pix += std::to_string(c * 10) + "," + std::to_string(r * 10) + "," +
                       std::to_string(c * 4 + r * 8) + "\r\n";
        }
        pix += "E\r\nFaceColor\r\n0,1,FFFFFF\r\nE\r\n";
        dir.write(name, pix);
        return dir.file(name);
    }
    GreyMatrixPlan GreyPlan(const std::string& name) const {
        dir.write(name, "12\t30\t7\t\r\n1\t2\t3\r\n");
        return PlanGreyMatrix(dir.file(name), {.x = 10, .y = 20, .z = 255});
    }

    // One conversion: its input (written by `input`), its output's name, the run and what
    // the written output must show.
    struct Conversion {
        const char* what;
        std::string in, out;
        std::function<void(const std::string& in, const std::string& out, RunFeedback&)> run;
        std::function<void(const std::string& out)> check;
    };
    std::vector<Conversion> Conversions() {
        const std::string grid = WritePlaneGrid("t1.grd");
        // 3 x 2 nodes one unit apart, the middle one of the second row blank.
        dir.write("holed.grd", "DSAA\r\n3 2\r\n0 2\r\n0 1\r\n1 6\r\n1 2 3\r\n4 1.70141e38 6\r\n");
        const std::string holed = dir.file("holed.grd");
        const std::string pix = WritePicza("tooth.pix");
        const std::string tiff = dir.file("scan.txt");
        GreyMatrixPlan plan = GreyPlan("scan.txt");
        auto vrml = [this](VrmlGeometry g) {
            return [this, g](const std::string& in, const std::string& out, RunFeedback& f) {
                VrmlOptions v;
                v.geometry = g;
                RunGridToVrml(app, {.grid = in, .out = out, .vrml = v}, f);
            };
        };
        auto vrmlCheck = [](std::size_t triangles) {
            return [triangles](const std::string& out) {
                VrmlScene scene;
                QString error;
                ASSERT_TRUE(ReadVrmlFile(QStr(out), scene, &error)) << error.toStdString();
                EXPECT_EQ(scene.triangles.size(), triangles);
                // z = 0.5x - 0.25y + 3 runs from 1 to 8; the scale is 10 for a spacing of 1.
                EXPECT_NEAR(scene.min.y(), 10, 1e-4);
                EXPECT_NEAR(scene.max.y(), 80, 1e-4);
            };
        };
        return {
            {"VRML elevation grid", grid, dir.file("t1.wrl"), vrml(VrmlGeometry::ElevationGrid),
             vrmlCheck(2 * 12 * 10)},
            {"VRML polygons", grid, dir.file("t1P.wrl"), vrml(VrmlGeometry::Polygons),
             vrmlCheck(2 * 10 * 8)},
            {"DAT", grid, dir.file("t1.dat"),
             [this](const std::string& in, const std::string& out, RunFeedback& f) {
                 RunGridToDat(app, {.grid = in, .out = out}, f);
             },
             [this](const std::string& out) {
                 // The engine's own node text, byte for byte.
                 const PrivateTempFile nodes(".dat");
                 CallGridConvertXYZ(*app, dir.file("t1.grd"), nodes.path);
                 EXPECT_EQ(dir.read(fs::path(out).filename().string()), ReadWholeText(nodes.path));
             }},
            {"DAT without blanks", holed, dir.file("holed.dat"),
             [this](const std::string& in, const std::string& out, RunFeedback& f) {
                 RunGridToDat(app, {.grid = in, .out = out, .removeBlanks = true}, f);
             },
             [this](const std::string& out) {
                 EXPECT_EQ(dir.read(fs::path(out).filename().string()),
                           "0,0,1\r\n1,0,2\r\n2,0,3\r\n0,1,4\r\n2,1,6\r\n");
             }},
            {"XYZ", grid, dir.file("t1.xyz"),
             [this](const std::string& in, const std::string& out, RunFeedback& f) {
                 RunGridToXyz(app, {.grid = in, .out = out}, f);
             },
             [this](const std::string& out) {
                 const std::string text = dir.read(fs::path(out).filename().string());
                 EXPECT_EQ(LineCount(text), 99u);
                 EXPECT_EQ(text.substr(0, 13), "0.0\t0.0\t2.0\r\n");  // z at (0,0) minus 1
             }},
            {"DXF", grid, dir.file("t1.dxf"),
             [this](const std::string& in, const std::string& out, RunFeedback& f) {
                 RunGridToDxf(app, {.grid = in, .out = out, .baseName = "t1"}, f);
             },
             [this](const std::string& out) {
                 EXPECT_EQ(LineCount(dir.read(fs::path(out).filename().string())),
                           10u + 56u * 10 * 8);
             }},
            {"Picza", grid, dir.file("t1.pix"),
             [this](const std::string& in, const std::string& out, RunFeedback& f) {
                 RunGridToPicza(app, {.grid = in, .out = out}, f);
             },
             [this](const std::string& out) {
                 // A node spacing of 1 is taken as millimetres: 40 counts a unit.
                 EXPECT_EQ(dir.read(fs::path(out).filename().string()).substr(0, 21),
                           "VERSION=5\r\nX\r\n40\r\nY\r\n");
             }},
            {"Picza to grid", pix, dir.file("tooth.grd"),
             [this](const std::string& in, const std::string& out, RunFeedback& f) {
                 RunPiczaToGrid(app, {.picza = in, .grid = out, .unit = 0.025}, f);
             },
             [](const std::string& out) {
                 const engine::Grid g = engine::ReadGridFile(out);
                 EXPECT_EQ(g.nCols, 11);
                 EXPECT_NEAR(g.xMax, 2.5, 1e-9);
                 EXPECT_NEAR(g.at(10, 10), (40 + 80) * 0.025, 1e-6);
             }},
            {"grey matrix to grid", tiff, dir.file("scan.grd"),
             [this, plan](const std::string& in, const std::string& out, RunFeedback& f) {
                 RunGreyMatrixToGrid(app, {.plan = plan, .in = in, .grid = out}, f);
             },
             [](const std::string& out) {
                 const engine::Grid g = engine::ReadGridFile(out);
                 EXPECT_EQ(g.nCols, 3);
                 EXPECT_EQ(g.nRows, 2);
                 EXPECT_NEAR(g.xMax, 20, 1e-9);
                 EXPECT_NEAR(g.yMax, 20, 1e-9);
                 EXPECT_NEAR(g.at(1, 1), 30, 1e-6);
             }},
        };
    }
    static std::string ReadWholeText(const std::string& path) {
        std::ifstream f(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    }

    SurferRef app;
};

// Each conversion writes its one file beside its input, tells the feedback of it, and
// leaves no intermediate anywhere; the engine's members report into the run's feedback.
TEST_P(GridConversionRun, EachWritesItsFileAndTellsIt) {
    for (const Conversion& c : Conversions()) {
        SCOPED_TRACE(c.what);
        const std::set<std::string> before = Files();
        RecordingFeedback feedback;
        c.run(c.in, c.out, feedback);
        EXPECT_EQ(feedback.written, std::vector<std::string>{c.out});
        EXPECT_FALSE(feedback.reports.empty());
        EXPECT_EQ(feedback.offThread, 0);
        std::set<std::string> after = before;
        after.insert(fs::path(c.out).filename().string());
        EXPECT_EQ(Files(), after);
        c.check(c.out);
    }
}

// An output that would replace its input, a session never attached and an input the
// engine cannot read are refused before anything is written; the message names the input.
TEST_P(GridConversionRun, RefusalsWriteNothing) {
    dir.write("bad.grd", "DSXX not a grid");
    dir.write("bad.pix", "VERSION=5\r\n");
    for (const Conversion& c : Conversions()) {
        SCOPED_TRACE(c.what);
        const std::set<std::string> before = Files();
        RecordingFeedback feedback;
        if (c.what != std::string("grey matrix to grid")) {
            // The grey matrix's output is named by its window, which refuses the input.
            EXPECT_THROW(c.run(c.in, c.in, feedback), UserError);
        }
        const SurferRef attached = app;
        app.reset();
        try {
            c.run(c.in, c.out, feedback);
            ADD_FAILURE() << "ran without an engine";
        } catch (const UserError& e) {
            EXPECT_NE(std::string(e.what()).find("not attached"), std::string::npos) << e.what();
        }
        app = attached;
        const std::string bad =
            fs::path(c.in).extension() == ".pix" ? dir.file("bad.pix") : dir.file("bad.grd");
        if (fs::path(c.in).extension() != ".txt") {
            try {
                c.run(bad, c.out, feedback);
                ADD_FAILURE() << "converted " << bad;
            } catch (const UserError& e) {
                EXPECT_NE(std::string(e.what()).find(bad), std::string::npos) << e.what();
            }
        }
        EXPECT_TRUE(feedback.written.empty());
        EXPECT_EQ(Files(), before);
    }
}

// A stop as any part begins leaves the output of an earlier run as it was.
TEST_P(GridConversionRun, AStopLeavesTheEarlierOutputWhole) {
    for (const Conversion& c : Conversions()) {
        SCOPED_TRACE(c.what);
        dir.write(fs::path(c.out).filename().string(), "an earlier output");
        const std::set<std::string> before = Files();
        RecordingFeedback parts;
        c.run(c.in, c.out, parts);
        ASSERT_GE(parts.stages.size(), 2u);
        for (const std::string& part : parts.stages) {
            SCOPED_TRACE(part);
            dir.write(fs::path(c.out).filename().string(), "an earlier output");
            RecordingFeedback stopping;
            stopping.StopAt(part);
            EXPECT_THROW(c.run(c.in, c.out, stopping), OperationCancelled);
            EXPECT_TRUE(stopping.written.empty());
            EXPECT_EQ(dir.read(fs::path(c.out).filename().string()), "an earlier output");
            EXPECT_EQ(Files(), before);
        }
    }
}

// The feedback of a DAT run that fills the disk once the engine's export is written: the
// room left for each file from then on is `bytes`.
class DiskFullOnWriting : public RecordingFeedback {
  public:
    explicit DiskFullOnWriting(rlim_t bytes) : bytes_(bytes) {}

  protected:
    void OnStage(const std::string& what) override {
        RecordingFeedback::OnStage(what);
        if (what != "write") return;
        rlimit l{};
        ::getrlimit(RLIMIT_FSIZE, &l);
        l.rlim_cur = bytes_;
        ::setrlimit(RLIMIT_FSIZE, &l);
    }

  private:
    rlim_t bytes_;
};

// A DAT file that cannot be written whole (the disk fills up part way) leaves the one
// of an earlier conversion as it was, and no temporary beside it.
TEST_P(GridConversionRun, ADiskFullPartWayLeavesTheEarlierDatWhole) {
    const std::string grid = WritePlaneGrid("t1.grd", Plane{.a = 1, .b = 2, .c = 3});
    const std::string dat = dir.file("t1.dat");
    RecordingFeedback first;
    RunGridToDat(app, {.grid = WritePlaneGrid("earlier.grd"), .out = dat}, first);
    fs::remove(dir.file("earlier.grd"));
    const std::string earlier = dir.read("t1.dat");
    ASSERT_GT(earlier.size(), 512u);

    const std::string fault = InChild([&]() -> std::string {
        std::signal(SIGXFSZ, SIG_IGN);
        DiskFullOnWriting feedback(256);
        try {
            RunGridToDat(app, {.grid = grid, .out = dat}, feedback);
        } catch (const UserError& e) {
            return e.what();
        }
        return "the conversion said nothing of the full disk";
    });
    EXPECT_EQ(fault.rfind("There is no room left on the disk for " + dat, 0), 0u) << fault;
    const std::string left = dir.read("t1.dat");
    EXPECT_TRUE(left == earlier) << "t1.dat holds " << left.size() << " bytes of "
                                 << earlier.size();
    EXPECT_EQ(Files(), (std::set<std::string>{"t1.grd", "t1.dat"}));

    // With room, the new conversion replaces it.
    RecordingFeedback again;
    RunGridToDat(app, {.grid = grid, .out = dat}, again);
    EXPECT_NE(dir.read("t1.dat"), earlier);
}

INSTANTIATE_TEST_SUITE_P(BothDialects, GridConversionRun, ::testing::Values(6, 8));

}  // namespace
}  // namespace orv::test
