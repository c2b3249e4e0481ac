// Blank, slice, residuals and convert as the windows call them, with the document
// steps that follow them in each dialect.
#include <functional>

#include "engine/data/datafile.h"
#include "engine/data/worksheet.h"
#include "engine_fixture.h"
#include "support/datarows.h"

namespace orv::test {
namespace {

using engine::Application;
using engine::Missing;
using engine::Variant;

// Before each test, this fixture writes plane data, grids it into plane.grd and writes two
// boundary files.
class GridOpsTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The returned path of the plane data is kept for gridding. The plane functor gives the
        // true heights used in later checks.
        data = WritePlaneData("plane.dat", plane);
        grid = dir.file("plane.grd");
        // An 11 x 9 triangulated grid of the plane, nodes one unit apart.
        V8()->GridData({.DataFile = data,
                        .NumCols = 11,
                        .NumRows = 9,
                        .XMin = 0,
                        .XMax = 10,
                        .YMin = 0,
                        .YMax = 8,
                        .Algorithm = 9,
                        .OutGrid = grid});
        // The setup closes its instance so that every test starts with none open.
        engine::QuitAllInstances();
        // A square from (2,2) to (6,6), closed.
        dir.write("square.bln",
                  " 5             1 \r\n 2             2 \r\n 6             2 \r\n"
                  " 6             6 \r\n 2             6 \r\n 2             2 \r\n");
        // This header uses the comma form: three vertices and flag 0.
        dir.write("line.bln", "3,0\r\n0.5,0.5\r\n7.25,3.5\r\n9.5,7.75\r\n");
    }

    std::vector<std::vector<double>> Rows(const std::string& name) const {
        return test::DataRows(dir.file(name));
    }

    // This functor returns the plane's height at (x, y) and serves as the truth for slices and
    // residuals.
    Plane plane;
    std::string data, grid;
};

// The function counts the blank nodes in a grid's values.
int CountBlank(const engine::Grid& g) {
    int n = 0;
    for (double z : g.z)
        n += engine::IsBlank(z);
    return n;
}

TEST_F(GridOpsTest, BlankCallsOfBothDialects) {
    struct Case {
        const char* caller;
        int version;
        std::function<void(Application&, const std::string& in, const std::string& bln,
                           const std::string& out)>
            call;
        bool xyz;
    };
    const std::vector<Case> cases = {
        {"blank to a grid, four positions", 6,
         [](Application& a, auto& i, auto& b, auto& o) {
             a.v6("GridBlank", {i, b, o, 1});
         },
         false},
        {"blank to a grid, three positions", 6,
         [](Application& a, auto& i, auto& b, auto& o) {
             a.v6("GridBlank", {i, b, o});
         },
         false},
        {"blank to XYZ text, version-6 code 3", 6,
         [](Application& a, auto& i, auto& b, auto& o) {
             a.v6("GridBlank", {i, b, o, 3});
         },
         true},
        {"blank, named", 8,
         [](Application& a, auto& i, auto& b, auto& o) {
             a.v8("GridBlank", {{"InGrid", i}, {"BlankFile", b}, {"OutGrid", o}});
         },
         false},
        {"blank to XYZ text, named OutFmt 4", 8,
         [](Application& a, auto& i, auto& b, auto& o) {
             a.v8("GridBlank", {{"InGrid", i}, {"BlankFile", b}, {"OutGrid", o}, {"OutFmt", 4}});
         },
         true},
        {"blank, version-8 positions", 8,
         [](Application& a, auto& i, auto& b, auto& o) {
             a.v8pos("GridBlank", {i, b, o});
         },
         false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caller);
        auto app = c.version == 6 ? V6() : V8();
        const std::string out = dir.file("b" + std::to_string(++n) + (c.xyz ? ".dat" : ".grd"));
        // Each case blanks plane.grd inside square.bln and writes its own output.
        ASSERT_NO_THROW(c.call(*app, grid, dir.file("square.bln"), out));
        // Flag 1: the 5 x 5 nodes of the square (boundary included) are blank.
        if (c.xyz) {
            const auto rows = test::DataRows(out);
            // The output holds one row per node, 11 * 9 = 99, with blank nodes still present as
            // rows.
            ASSERT_EQ(rows.size(), 99u);
            int blank = 0;
            for (const auto& r : rows)
                blank += engine::IsBlank(r[2]);
            // With nodes one unit apart, x and y 2..6 inclusive cover 5 * 5 = 25 nodes.
            EXPECT_EQ(blank, 25);
        } else {
            EXPECT_EQ(CountBlank(engine::ReadGridFile(out)), 25);
        }
        engine::QuitAllInstances();
    }
}

TEST_F(GridOpsTest, BlankingAGridInPlace) {
    const std::string copy = dir.file("copy.grd");
    std::filesystem::copy_file(grid, copy);
    auto app = V6();
    // The output path is the input path, and the in-place result must still have 25 blanks.
    app->v6("GridBlank", {copy, dir.file("square.bln"), copy, 1});
    EXPECT_EQ(CountBlank(engine::ReadGridFile(copy)), 25);
}

TEST_F(GridOpsTest, SliceCallsGiveEveryVertexWithHeightsOnThePlane) {
    auto v6 = V6();
    // The version-6 form leaves its third position Missing, and the output must match the named
    // version-8 form byte for byte.
    v6->v6("GridSlice", {grid, dir.file("line.bln"), Missing, dir.file("s6.dat")});
    auto v8 = V8();
    v8->v8("GridSlice", {{"InGrid", grid},
                         {"BlankFile", dir.file("line.bln")},
                         {"OutDataFile", dir.file("s8.dat")}});
    EXPECT_EQ(dir.read("s6.dat"), dir.read("s8.dat"));

    const auto rows = Rows("s8.dat");
    ASSERT_GE(rows.size(), 3u);
    const double vx[] = {0.5, 7.25, 9.5}, vy[] = {0.5, 3.5, 7.75};
    int found = 0;
    for (const auto& r : rows) {
        // Each row has five columns, and the third holds the grid height at that x and y.
        ASSERT_EQ(r.size(), 5u);
        EXPECT_NEAR(r[2], plane(r[0], r[1]), 1e-9);
        for (int k = 0; k < 3; ++k)
            found += (r[0] == vx[k] && r[1] == vy[k]);
    }
    EXPECT_EQ(found, 3) << "every vertex of the line is a row with exactly its x and y";
    // The first row is the first vertex, and the last row ends at the last vertex's y.
    EXPECT_EQ(rows.front()[0], 0.5);
    EXPECT_EQ(rows.back()[1], 7.75);
}

// The open lines the windows write for a slice: the crest line (count and flag in print
// zones), the groove profile (the texts "2" and "0" in two zones), the rake line (exactly
// "2, 0" over print-zone vertices) and the landmark trial line (write form). Each slices
// with its vertices as rows holding exactly the x and y the file gave.
TEST_F(GridOpsTest, SliceLinesInEveryFormTheWindowsWrite) {
    // These are four header forms for the same line. The two-vertex forms drop the middle vertex,
    // so the checks use only the end points and heights.
    const struct {
        const char* form;
        const char* text;
    } lines[] = {
        {"crest line, print zones",
         " 3             0 \r\n 1.1           2.3 \r\n 4.7           2.9 \r\n"
         " 7.7           5.9 \r\n"},
        {"groove profile, texts in zones",
         "2             0\r\n 1.1           2.3 \r\n"
         " 7.7           5.9 \r\n"},
        {"rake line", "2, 0\r\n 1.1           2.3 \r\n 7.7           5.9 \r\n"},
        {"landmark trial line, write form", "3,0\r\n1.1,2.3\r\n4.7,2.9\r\n7.7,5.9\r\n"},
    };
    auto v6 = V6();
    auto v8 = V8();
    int n = 0;
    for (const auto& l : lines) {
        SCOPED_TRACE(l.form);
        dir.write("l.bln", l.text);
        const std::string s6 = "s6_" + std::to_string(++n) + ".dat";
        const std::string s8 = "s8_" + std::to_string(n) + ".dat";
        // Each form must slice in both dialects and give identical files.
        ASSERT_NO_THROW(v6->v6("GridSlice", {grid, dir.file("l.bln"), Missing, dir.file(s6)}));
        ASSERT_NO_THROW(v8->v8(
            "GridSlice",
            {{"InGrid", grid}, {"BlankFile", dir.file("l.bln")}, {"OutDataFile", dir.file(s8)}}));
        EXPECT_EQ(dir.read(s6), dir.read(s8));
        const auto rows = Rows(s8);
        ASSERT_GE(rows.size(), 2u);
        EXPECT_EQ(rows.front()[0], 1.1);
        EXPECT_EQ(rows.front()[1], 2.3);
        EXPECT_EQ(rows.back()[0], 7.7);
        EXPECT_EQ(rows.back()[1], 5.9);
        for (const auto& r : rows)
            EXPECT_NEAR(r[2], plane(r[0], r[1]), 1e-9);
    }
}

TEST_F(GridOpsTest, ResidualsThenSaveAndCloseInEachDialect) {
    // Probe lines as the height step writes them: x, y and 0 in print zones.
    const std::string probe =
        " 1.5           2.5           0 \r\n 7.25          6             0 \r\n";
    struct Case {
        const char* caller;
        int version;
        std::function<void(Application&, const std::string& g, const std::string& p)> call;
    };
    const std::vector<Case> cases = {
        {"six positions, FileSaveAs, FileClose", 6,
         [](Application& a, auto& g, auto& p) {
             // The probe file is the data file. The four trailing numbers are passed as the
             // version-6 window passes them.
             a.v6("GridResiduals", {g, p, 0, 1, 2, 3});
             // Saving under the probe's own name writes the residual worksheet back over it, which
             // is what Rows reads below.
             a.v6("FileSaveAs", {p});
             a.v6("FileClose", {});
         }},
        {"named, ActiveDocument.Save and Close", 8,
         [](Application& a, auto& g, auto& p) {
             a.v8("GridResiduals", {{"InGrid", g}, {"DataFile", p}});
             a.v8("ActiveDocument.Save", {});
             a.v8("ActiveDocument.Close", {});
         }},
        {"two version-8 positions, typed Save and Close", 8,
         [](Application& a, auto& g, auto& p) {
             a.v8pos("GridResiduals", {g, p});
             a.ActiveDocument()->Save();
             a.ActiveDocument()->Close();
         }},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caller);
        const std::string name = "probe" + std::to_string(++n) + ".dat";
        dir.write(name, probe);
        auto app = c.version == 6 ? V6() : V8();
        // A plot document is opened first, so closing the worksheet must leave exactly that plot
        // open and active.
        app->DocumentsAdd(engine::kDocPlot);
        ASSERT_NO_THROW(c.call(*app, grid, dir.file(name)));
        const auto rows = Rows(name);
        ASSERT_EQ(rows.size(), 2u);
        for (const auto& r : rows) {
            ASSERT_EQ(r.size(), 4u);
            // data z is 0, so the residual is minus the grid's height there.
            EXPECT_NEAR(-r[3], plane(r[0], r[1]), 1e-9);
        }
        // The worksheet is closed; the plot document is active again.
        ASSERT_EQ(app->DocumentsCount(), 1);
        EXPECT_EQ(app->ActiveDocument()->Kind(), engine::DocKind::Plot);
        engine::QuitAllInstances();
    }
}

TEST_F(GridOpsTest, ResidualsOfPointsOnThePlaneAreZeroAndOffTheGridBlank) {
    // The heights are written round-trip, so the data z equals the grid's z at those points. The
    // point at x 20 lies outside 0..10.
    dir.write("pts.dat", "1,1," + engine::FormatRoundTrip(plane(1, 1)) + "\n3.5,2.25," +
                             engine::FormatRoundTrip(plane(3.5, 2.25)) + "\n20,1,0\n");
    auto app = V8();
    app->GridResiduals({.InGrid = grid, .DataFile = dir.file("pts.dat")});
    const auto doc = app->ActiveDocument();
    EXPECT_EQ(doc->Kind(), engine::DocKind::Worksheet);
    // The worksheet opened by the residuals call is named after the data file.
    EXPECT_EQ(doc->Name(), "pts.dat");
    // Column D holds the residuals, starting at row 1. Points on the plane give 0, and the point
    // off the grid gives a blank.
    EXPECT_NEAR(std::stod(doc->Cells("D1")), 0.0, 1e-12);
    EXPECT_NEAR(std::stod(doc->Cells("D2")), 0.0, 1e-12);
    EXPECT_TRUE(engine::IsBlank(std::stod(doc->Cells("D3"))));
}

TEST_F(GridOpsTest, ConvertCallsWriteTheSameXYZText) {
    auto v6 = V6();
    // Version-6 code 3 and version-8 OutFmt 4 both ask for XYZ text, named or positional.
    v6->v6("GridConvert", {grid, dir.file("c6.dat"), 3});
    auto v8 = V8();
    v8->v8("GridConvert", {{"InGrid", grid}, {"OutGrid", dir.file("c8.dat")}, {"OutFmt", 4}});
    v8->v8pos("GridConvert", {grid, dir.file("c8p.dat"), 4});
    EXPECT_EQ(dir.read("c6.dat"), dir.read("c8.dat"));
    EXPECT_EQ(dir.read("c8.dat"), dir.read("c8p.dat"));
    const auto rows = Rows("c8.dat");
    // The text holds one row per node, 11 * 9 = 99. The second row has x 1, and row 11 starts the
    // second grid row at y 1.
    ASSERT_EQ(rows.size(), 99u);
    EXPECT_EQ(rows[0][0], 0.0);
    EXPECT_EQ(rows[1][0], 1.0);  // x fastest
    EXPECT_EQ(rows[11][1], 1.0);
    // The last row is the corner node at (10, 8).
    EXPECT_NEAR(rows[98][2], plane(10, 8), 1e-12);
}

TEST_F(GridOpsTest, GridFormatsFollowTheInstanceUnlessAsked) {
    auto v6 = V6();
    // With no code, version 6 writes DSBB. Code 2 gives DSAA, version 8 defaults to DSRB, and
    // OutFmt 3 gives DSBB.
    v6->v6("GridConvert", {grid, dir.file("six.grd")});
    v6->v6("GridConvert", {grid, dir.file("text.grd"), 2});
    auto v8 = V8();
    v8->v8("GridConvert", {{"InGrid", grid}, {"OutGrid", dir.file("eight.grd")}});
    v8->v8("GridConvert", {{"InGrid", grid}, {"OutGrid", dir.file("f32.grd")}, {"OutFmt", 3}});
    EXPECT_EQ(engine::DetectGridFormat(dir.file("six.grd")), engine::GridFormat::DSBB);
    EXPECT_EQ(engine::DetectGridFormat(dir.file("text.grd")), engine::GridFormat::DSAA);
    EXPECT_EQ(engine::DetectGridFormat(dir.file("eight.grd")), engine::GridFormat::DSRB);
    EXPECT_EQ(engine::DetectGridFormat(dir.file("f32.grd")), engine::GridFormat::DSBB);
}

}  // namespace
}  // namespace orv::test
