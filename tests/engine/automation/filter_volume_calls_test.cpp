// Filters, matrix smoothing and volumes as the windows call them, in each dialect: the
// call forms bind, the grids written are the core's results, the results array and the
// version-6 report reach the caller, and wrong calls leave no output behind.
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <regex>

#include "engine/grid/gridfile.h"
#include "engine/ops/filter.h"
#include "engine/ops/smooth.h"
#include "engine/ops/volume.h"
#include "engine_fixture.h"
#include "shared/numtext.h"

namespace orv::test {
namespace {

using engine::Application;
using engine::ArrayRef;
using engine::DoubleArray;
using engine::Grid;
using engine::kBlank;
using engine::Missing;
using engine::Variant;

// SetUp writes two DSRB grids to the temporary folder: t1.grd, the bump-on-slope grid, and
// plane.grd, flat at 1.5. It keeps the first in memory as source, so tests can compute the
// expected output directly.
class FilterVolumeTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // 13 x 9 nodes over [0, 6] x [0, 2], a bump on a slope with one blank node.
        Grid g(13, 9, 0, 6, 0, 2, 0.0);
        for (int r = 0; r < g.nRows; ++r)
            for (int c = 0; c < g.nCols; ++c)
                g.at(c, r) = 1 + 0.2 * g.X(c) + std::exp(-std::pow(g.X(c) - 3, 2) - g.Y(r));
        // Node (7, 4) lies at x = 3.5, y = 1.0, on the bump's flank.
        g.at(7, 4) = kBlank;
        source = g;
        grid = dir.file("t1.grd");
        engine::WriteGridFile(grid, g, engine::GridFormat::DSRB);
        Grid flat(13, 9, 0, 6, 0, 2, 1.5);
        lower = dir.file("plane.grd");
        engine::WriteGridFile(lower, flat, engine::GridFormat::DSRB);
    }

    // The kernel the smoothing windows build: n x n ones, the centre w.
    static ArrayRef OwnKernel(int n, double w) {
        // The array indices count from 1, so n / 2 + 1 is the centre. For n = 9 that is element 5
        // of 1 to 9.
        ArrayRef k = DoubleArray::Matrix(n, n, 1.0);
        (*k)(n / 2 + 1, n / 2 + 1) = w;
        return k;
    }

    Grid source;
    std::string grid, lower;
};

// Only nCols, nRows, xMin and yMax are compared for geometry. A blank node must stay blank, and
// every other node must match within tol.
void ExpectSameGrid(const Grid& got, const Grid& want, double tol) {
    ASSERT_EQ(got.nCols, want.nCols);
    ASSERT_EQ(got.nRows, want.nRows);
    EXPECT_EQ(got.xMin, want.xMin);
    EXPECT_EQ(got.yMax, want.yMax);
    for (std::size_t i = 0; i < want.z.size(); ++i) {
        if (engine::IsBlank(want.z[i]))
            EXPECT_TRUE(engine::IsBlank(got.z[i])) << i;
        else
            EXPECT_NEAR(got.z[i], want.z[i], tol) << i;
    }
}

// Builds the expected kernel with the same MakeFilterKernel the engine uses, from a square n x n
// spec. When user is given, the spec points at its values rather than copying them, so user must
// stay alive through the call, which it does as a parameter.
engine::FilterKernel KernelOf(int filter, int n, std::optional<double> p1 = {},
                              const ArrayRef& user = nullptr) {
    engine::FilterSpec s;
    s.Filter = filter;
    s.NumRow = s.NumCol = n;
    s.Param1 = p1;
    if (user) {
        s.user = &user->values;
        s.userRows = user->rows;
        s.userCols = user->cols;
    }
    return engine::MakeFilterKernel(s);
}

// Every smoothing call form of the windows: the version-8 filter by its 13 positions and
// by name (own kernel, Gaussian, a pre-defined filter with a leftover kernel of another
// size or none), the version-6 matrix smoothing with half sizes given as doubles.
TEST_F(FilterVolumeTest, SmoothingCallForms) {
    const ArrayRef k9 = OwnKernel(9, 4);
    const ArrayRef k3 = OwnKernel(3, 3);
    struct Case {
        const char* caller;
        int version;
        std::function<void(Application&, const std::string& out)> call;
        engine::FilterKernel kernel;
        int passes;
    };
    // Each case gives its call, the kernel and the pass count the output should show. In the
    // positional form, position 5 is the pass count, positions 8 and 9 are the sizes and position
    // 12 is the kernel. Filter 11 expects a 3 x 3 kernel although size 9 and the 9 x 9 k9 are
    // passed, so both are ignored.
    const std::vector<Case> cases = {
        {"smooth grid, own kernel, 13 positions", 8,
         [&](Application& app, const std::string& out) {
             app.v8pos("GridFilter", {grid, 5, Missing, Missing, 3.0, Missing, Missing, 9.0, 9.0,
                                      Missing, Missing, k9, out});
         },
         KernelOf(5, 9, {}, k9), 3},
        {"smooth grid, moving average with no kernel built yet", 8,
         [&](Application& app, const std::string& out) {
             app.v8pos("GridFilter", {grid, 1, Missing, Missing, 1.0, Missing, Missing, 5.0, 5.0,
                                      Missing, Missing, ArrayRef{}, out});
         },
         KernelOf(1, 5), 1},
        {"smooth grid, low-pass 2 with the last own kernel left over", 8,
         [&](Application& app, const std::string& out) {
             app.v8pos("GridFilter", {grid, 11, Missing, Missing, 2.0, Missing, Missing, 9.0, 9.0,
                                      Missing, Missing, k9, out});
         },
         KernelOf(11, 3), 2},
        {"curvature window, average", 8,
         [&](Application& app, const std::string& out) {
             app.v8("GridFilter", {{"InGrid", grid},
                                   {"Filter", 5},
                                   {"NumPasses", 2.0},
                                   {"NumRow", 3.0},
                                   {"NumCol", 3.0},
                                   {"UserFilter", k3},
                                   {"OutGrid", out}});
         },
         KernelOf(5, 3, {}, k3), 2},
        {"curvature window, Gaussian", 8,
         [&](Application& app, const std::string& out) {
             app.v8("GridFilter", {{"InGrid", grid},
                                   {"Filter", 4},
                                   {"NumPasses", 1.0},
                                   {"NumRow", 5.0},
                                   {"NumCol", 5.0},
                                   {"Param1", 4.0},
                                   {"OutGrid", out}});
         },
         KernelOf(4, 5, 4.0), 1},
        {"typed call", 8,
         [&](Application& app, const std::string& out) {
             app.GridFilter({.InGrid = grid, .Filter = 9, .OutGrid = out});
         },
         KernelOf(9, 3), 1},
        {"smooth grid and curvature window, version 6", 6,
         [&](Application& app, const std::string& out) {
             app.v6("GridMatrixSmooth", {grid, 0, 4.0, Missing, 2.0, 2.0, out});
         },
         engine::MatrixSmoothKernel(2, 2, 4.0), 1},
    };
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caller);
        // Each case starts with no instances, so it gets a fresh engine and the zero-document
        // check covers only its own call.
        engine::QuitAllInstances();
        auto app = c.version == 6 ? V6() : V8();
        const std::string out = dir.file("out" + std::to_string(++i) + ".grd");
        c.call(*app, out);
        // The output's format shows which dialect wrote it: DSBB for version 6, DSRB for version
        // 8.
        EXPECT_EQ(engine::DetectGridFormat(out),
                  c.version == 6 ? engine::GridFormat::DSBB : engine::GridFormat::DSRB);
        // The expected grid is computed directly from source, so a mismatch points to how the call
        // bound its arguments. The version-6 file is compared with the looser tolerance of 1e-5.
        const Grid want = engine::ApplyKernel(source, c.kernel, c.passes);
        ExpectSameGrid(engine::ReadGridFile(out), want, c.version == 6 ? 1e-5 : 1e-12);
        EXPECT_EQ(app->DocumentsCount(), 0);
    }
}

// Version 8: the results array is filled for the caller (elements 1 to 11) with no
// document opened; an array without a size is given one.
TEST_F(FilterVolumeTest, VolumeResultsArrayIsFilledForTheCaller) {
    auto app = V8();
    // Expected arrays come straight from ComputeVolume, against level 0 and against the flat lower
    // grid.
    const Grid up = engine::ReadGridFile(grid);
    const Grid low = engine::ReadGridFile(lower);
    const auto level = engine::VolumeResultsArray(engine::ComputeVolume(up, nullptr, 0.0));
    const auto between = engine::VolumeResultsArray(engine::ComputeVolume(up, &low, 0.0));

    // Every element starts at -7, so each one checked below must have been written by the call.
    ArrayRef res = DoubleArray::List(11, -7.0);
    app->v8("GridVolume",
            {{"Upper", grid}, {"Lower", 0}, {"pResults", res}, {"ShowReport", false}});
    for (int e = 1; e <= 11; ++e)
        EXPECT_EQ((*res)(e), level[e - 1]) << e;
    EXPECT_GT((*res)(5), 0);
    EXPECT_GT((*res)(7), (*res)(5));
    EXPECT_GT((*res)(9), 0);  // the blank node's four cells

    // An empty array, given no size, must come back with 11 elements.
    ArrayRef res2 = std::make_shared<DoubleArray>();
    app->v8("GridVolume", {{"Upper", grid}, {"Lower", lower}, {"pResults", res2}});
    ASSERT_EQ(res2->Size(), 11);
    for (int e = 1; e <= 11; ++e)
        EXPECT_EQ((*res2)(e), between[e - 1]) << e;
    EXPECT_NE((*res2)(3), (*res)(3));

    ArrayRef res3 = DoubleArray::List(11);
    // plane.grd is flat at 1.5, so the level 1.5 must give the same element 3 as the lower grid
    // did.
    app->v8pos("GridVolume", {grid, 1.5, res3});
    EXPECT_EQ((*res3)(3), (*res2)(3));
    EXPECT_EQ(app->DocumentsCount(), 0);

    // Only ShowReport true opens a document, and the first one is named Report1.
    app->GridVolume({.Upper = grid, .Lower = 0.0, .ShowReport = true});
    EXPECT_EQ(app->DocumentsCount(), 1);
    EXPECT_EQ(app->ActiveDocument()->Name(), "Report1");
}

// Version 6: the report goes to the active document; saved, closed and reopened as a
// worksheet it gives the geometry in rows 4-9 and, against a level, the planar and
// surface areas at (27,3) and (34,3); against a grid, the positive volume at (27,3) and
// the surface area at (40,3). The same figures as the version-8 array.
TEST_F(FilterVolumeTest, VersionSixReportCells) {
    // Both dialects stay open. Version 6 produces the worksheet cells, and version 8 produces the
    // array they are checked against.
    auto six = V6();
    auto eight = V8();
    const std::string report = dir.file("volume.dat");
    struct Case {
        const char* caller;
        std::vector<Variant> args;
        std::vector<engine::NamedArg> named;
        std::vector<std::pair<std::pair<int, int>, int>> cells;  // (row, col) -> element
    };
    // Version 6 takes the level at position 4 and the lower grid at position 3. Each cells entry
    // maps a (row, column) to the array element it must equal.
    const std::vector<Case> cases = {
        {"geometry and areas above the level 0",
         {grid, Missing, Missing, 0},
         {{"Upper", grid}, {"Lower", 0}},
         {{{27, 3}, 5}, {{34, 3}, 7}}},
        {"volume and area above a plane grid",
         {grid, Missing, lower},
         {{"Upper", grid}, {"Lower", lower}},
         {{{27, 3}, 1}, {{40, 3}, 7}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caller);
        // A new document per case. The report then opens next to it, named Report1 in the first
        // case and Report2 in the second.
        six->FileNew();
        six->v6("GridVolume", c.args);
        EXPECT_EQ(six->ActiveDocument()->Name(), "Report" + std::to_string(&c - &cases[0] + 1));
        six->v6("FileSaveAs", {report});
        // The report is closed before its saved text is reopened as a worksheet, so only two
        // documents remain open.
        six->v6("FileClose", {});
        Variant ws = six->v6("FileOpen", {report, 1});
        auto cell = [&](int r, int col) {
            return Val(six->v6("GetWksCell", {ws, r, col}).ToText("cell"));
        };
        // The geometry rows hold 13 columns and 9 rows, spacings 0.5 and 0.25, x from 0 to 6 and y
        // from 0 to 2, then the source's z range.
        EXPECT_EQ(cell(4, 4), 13);
        EXPECT_EQ(cell(4, 7), 9);
        EXPECT_EQ(cell(5, 2), 0.5);
        EXPECT_EQ(cell(6, 2), 0.25);
        EXPECT_EQ(cell(7, 1), 0);
        EXPECT_EQ(cell(7, 3), 6);
        EXPECT_EQ(cell(8, 1), 0);
        EXPECT_EQ(cell(8, 3), 2);
        const auto z = engine::GridZRange(source);
        EXPECT_EQ(cell(9, 1), z.zMin);
        EXPECT_EQ(cell(9, 3), z.zMax);

        ArrayRef res = DoubleArray::List(11);
        auto named = c.named;
        named.push_back({"pResults", res});
        eight->v8("GridVolume", named);
        for (const auto& [rc, element] : c.cells)
            EXPECT_NEAR(cell(rc.first, rc.second), (*res)(element), 1e-13 * (*res)(element))
                << rc.first << "," << rc.second;
        six->v6("FileClose", {});
        // The second close removes the document FileNew made, leaving none open.
        six->v6("FileClose", {});
        EXPECT_EQ(six->DocumentsCount(), 0);
    }
}

// Wrong calls: an automation error naming the member and what is wrong, and no output
// left under its final name (nor a temporary file beside it).
TEST_F(FilterVolumeTest, WrongCallsLeaveNoOutput) {
    auto six = V6();
    auto eight = V8();
    const std::string out = dir.file("out.grd");
    dir.write("words.grd", "not a grid at all\r\n");
    const std::string words = dir.file("words.grd");
    // other.grd keeps 13 x 9 nodes but spans y up to 3, so its geometry differs from t1.grd.
    Grid other(13, 9, 0, 6, 0, 3, 1.0);
    engine::WriteGridFile(dir.file("other.grd"), other, engine::GridFormat::DSRB);
    const ArrayRef k9 = OwnKernel(9, 4);
    const ArrayRef k4 = OwnKernel(4, 4);
    struct Case {
        const char* what;
        std::function<void()> call;
        std::vector<std::string> mentions;
    };
    // Returns a positional version-8 call with the given filter, size, kernel and passes. The
    // Variants and out are copied into the closure, while grid is read through this.
    auto filter = [&](Variant f, Variant n, Variant kernel, Variant passes = 1.0) {
        return [=, this, &eight] {
            eight->v8pos("GridFilter", {grid, f, Missing, Missing, passes, Missing, Missing, n, n,
                                        Missing, Missing, kernel, out});
        };
    };
    // Each case must throw an AutomationError whose message contains every listed text, such as
    // the member name and the offending value.
    const std::vector<Case> cases = {
        {"even kernel size", filter(5, 4.0, k4), {"GridFilter", "NumRow 4", "odd"}},
        {"even size of a moving average", filter(1, 6.0, ArrayRef{}), {"GridFilter", "odd"}},
        {"kernel of the wrong size", filter(5, 7.0, k9), {"GridFilter", "9 x 9", "7 x 7"}},
        {"own kernel missing", filter(5, 3.0, ArrayRef{}), {"GridFilter", "UserFilter"}},
        {"kernel not an array", filter(5, 3.0, 2.5), {"GridFilter", "UserFilter", "array"}},
        {"unknown filter", filter(13, 3.0, ArrayRef{}), {"GridFilter", "Filter 13"}},
        {"no passes", filter(1, 3.0, ArrayRef{}, 0.0), {"GridFilter", "NumPasses"}},
        {"edge rule given",
         [&] {
             eight->v8("GridFilter", {{"InGrid", grid}, {"EdgeOp", 1}, {"OutGrid", out}});
         },
         {"GridFilter", "EdgeOp"}},
        {"input is no grid",
         [&] {
             eight->v8("GridFilter", {{"InGrid", words}, {"Filter", 8}, {"OutGrid", out}});
         },
         {"GridFilter", "words.grd"}},
        {"half size not whole",
         [&] {
             six->v6("GridMatrixSmooth", {grid, 0, 4.0, Missing, 1.5, 1.5, out});
         },
         {"GridMatrixSmooth", "RowHalf", "whole"}},
        {"negative half size",
         [&] {
             six->v6("GridMatrixSmooth", {grid, 0, 4.0, Missing, -1.0, 1.0, out});
         },
         {"GridMatrixSmooth", "half size"}},
        {"unknown method",
         [&] {
             six->v6("GridMatrixSmooth", {grid, 2, 4.0, Missing, 1.0, 1.0, out});
         },
         {"GridMatrixSmooth", "method 2"}},
        {"unused position given",
         [&] {
             six->v6("GridMatrixSmooth", {grid, 0, 4.0, 1.0, 1.0, 1.0, out});
         },
         {"GridMatrixSmooth", "position 4"}},
        {"smoothing a text file",
         [&] {
             six->v6("GridMatrixSmooth", {words, 0, 4.0, Missing, 1.0, 1.0, out});
         },
         {"GridMatrixSmooth", "words.grd"}},
        {"lower grid of another geometry",
         [&] {
             eight->v8("GridVolume", {{"Upper", grid}, {"Lower", dir.file("other.grd")}});
         },
         {"GridVolume", "other.grd", "geometry"}},
        {"lower grid and level both",
         [&] {
             six->v6("GridVolume", {grid, Missing, lower, 0});
         },
         {"GridVolume", "once"}},
        {"results array too short",
         [&] {
             eight->v8("GridVolume", {{"Upper", grid}, {"pResults", DoubleArray::List(5)}});
         },
         {"GridVolume", "pResults", "11"}},
        {"upper is no grid",
         [&] {
             six->v6("GridVolume", {words, Missing, Missing, 0});
         },
         {"GridVolume", "words.grd"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectAutomationError(c.call, c.mentions);
        // After each failing call, nothing may exist under the output name.
        EXPECT_FALSE(std::filesystem::exists(out));
    }
    // Four entries are expected: SetUp wrote t1.grd and plane.grd, and this test wrote words.grd
    // and other.grd. Any leftover temporary file would raise the count.
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        (void)e, ++files;
    EXPECT_EQ(files, 4);  // the two grids, the text and the other grid
    EXPECT_EQ(six->DocumentsCount(), 0);
    EXPECT_EQ(eight->DocumentsCount(), 0);
}

// The grids the filter and the matrix smoothing write open in GDAL with the input's
// geometry. Skipped where gdalinfo is not installed.
TEST_F(FilterVolumeTest, WrittenGridsOpenInGdal) {
    // std::system returns nonzero when gdalinfo cannot run, and the test is then skipped.
    if (std::system("gdalinfo --version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "gdalinfo is not installed";
    // One grid is written through each dialect: filter 8 in version 8 and matrix smoothing in
    // version 6.
    V8()->GridFilter({.InGrid = grid, .Filter = 8, .OutGrid = dir.file("f8.grd")});
    V6()->v6("GridMatrixSmooth", {grid, 0, 2.0, Missing, 1.0, 1.0, dir.file("m6.grd")});
    for (const char* name : {"f8.grd", "m6.grd"}) {
        SCOPED_TRACE(name);
        const std::string info = dir.file(std::string(name) + ".txt");
        // gdalinfo's output is redirected to a text file next to the grid, then read back and
        // matched with regular expressions.
        const std::string cmd = "gdalinfo \"" + dir.file(name) + "\" >\"" + info + "\" 2>/dev/null";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        const std::string text = dir.read(std::string(name) + ".txt");
        std::smatch m;
        ASSERT_TRUE(std::regex_search(text, m, std::regex(R"(Size is (\d+), (\d+))"))) << text;
        // The raster size is 13 x 9, the grid's columns and rows.
        EXPECT_EQ(m[1], "13");
        EXPECT_EQ(m[2], "9");
        ASSERT_TRUE(
            std::regex_search(text, m, std::regex(R"(Pixel Size = \(([-0-9.e+]+),([-0-9.e+]+)\))")))
            << text;
        EXPECT_NEAR(std::stod(m[1]), 0.5, 1e-12);
        // The pixel height is negative because GDAL counts rows downward from the top.
        EXPECT_NEAR(std::stod(m[2]), -0.25, 1e-12);
        // GDAL's origin is the top-left cell edge: half a spacing outside the nodes.
        ASSERT_TRUE(
            std::regex_search(text, m, std::regex(R"(Origin = \(([-0-9.e+]+),([-0-9.e+]+)\))")))
            << text;
        // Worked origin: xMin - 0.5 / 2 = -0.25 and yMax + 0.25 / 2 = 2.125.
        EXPECT_NEAR(std::stod(m[1]), -0.25, 1e-12);
        EXPECT_NEAR(std::stod(m[2]), 2.125, 1e-12);
    }
}

}  // namespace
}  // namespace orv::test
