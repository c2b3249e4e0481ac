// The gridding calls the toolkit's windows make, in both dialects: each argument set
// must bind, grid the tilted plane onto the node lattice it asks for, and write the
// grid layout of its instance.
#include <functional>
#include <limits>

#include "engine/data/datafile.h"
#include "engine/gridding/griddata.h"
#include "engine_fixture.h"

namespace orv::test {
namespace {

using engine::Application;
using engine::GridFormat;
using engine::Missing;
using engine::Variant;

// Builds the 54-position argument list of a version-6 call: the given values fill the leading
// positions, positions 16 to 50 are Missing, and the four trailing values take positions 51 to 54.
// With 15 leading values that is 15 + 35 + 4 = 54; no count is checked, so a shorter first list
// shifts every later position.
std::vector<Variant> Pos54(std::vector<Variant> first15, std::vector<Variant> last4) {
    std::vector<Variant> v = std::move(first15);
    // 16 to 50 inclusive is 35 Missing entries.
    for (int i = 16; i <= 50; ++i)
        v.push_back(Missing);
    v.insert(v.end(), last4.begin(), last4.end());
    return v;
}

// One call form with the grid layout it must write; version picks both the instance the call runs
// on and the file format expected of it.
struct GridDataCase {
    const char* caller;
    int version;  // dialect and instance
    // Receives the instance, the path of the plane's data file and a per-case output path.
    std::function<void(Application&, const std::string& data, const std::string& out)> call;
    int cols, rows;
    double xMin, xMax, yMin, yMax;
    double tolerance;  // against the plane at every node; NaN: geometry only
};

// NaN fails every tolerance compare, so the node loop tests it with isnan and then only requires
// each node to be non-blank.
constexpr double kGeometryOnly = std::numeric_limits<double>::quiet_NaN();

TEST_F(EngineTest, GridDataCallsOfBothDialectsGridThePlane) {
    const std::vector<GridDataCase> cases = {
        {"regrid at spacings (version 6, code 1 = kriging)", 6,
         [](Application& app, const std::string& d, const std::string& o) {
             // Version-6 positions: data file, x, y and z columns counted from 0, the four limits,
             // x and y spacing, two omitted counts, method code and output. A 0.5 spacing over
             // 0..10 and 0..8 gives 10/0.5 + 1 = 21 columns and 8/0.5 + 1 = 17 rows.
             app.v6("GridData",
                    {d, 0, 1, 2, 0.0, 10.0, 0.0, 8.0, 0.5, 0.5, Missing, Missing, 1, o});
         },
         21, 17, 0, 10, 0, 8, kGeometryOnly},
        {"regrid at counts, kriging, blank rows excluded", 8,
         [](Application& app, const std::string& d, const std::string& o) {
             // Named columns count from 1, so 1, 2 and 3 pick the same columns as the version-6 0,
             // 1 and 2; the filter keeps rows holding the blank value out of the data.
             app.v8("GridData", {{"DataFile", d},
                                 {"XCol", 1},
                                 {"yCol", 2},
                                 {"zCol", 3},
                                 {"ExclusionFilter", "Z > 1E38"},
                                 {"NumCols", 21},
                                 {"NumRows", 17},
                                 {"XMin", 0.0},
                                 {"XMax", 10.0},
                                 {"YMin", 0.0},
                                 {"YMax", 8.0},
                                 {"Algorithm", 2},
                                 {"ShowReport", false},
                                 {"OutGrid", o}});
         },
         21, 17, 0, 10, 0, 8, kGeometryOnly},
        {"fix resolution, triangulation", 8,
         [](Application& app, const std::string& d, const std::string& o) {
             // Spacing is 10/10 = 1 across and 8/8 = 1 up, and the nodes are held to 1e-9 of the
             // plane.
             app.v8("GridData", {{"DataFile", d},
                                 {"XCol", 1},
                                 {"yCol", 2},
                                 {"zCol", 3},
                                 {"NumCols", 11},
                                 {"NumRows", 9},
                                 {"XMin", 0.0},
                                 {"XMax", 10.0},
                                 {"YMin", 0.0},
                                 {"YMax", 8.0},
                                 {"Algorithm", 9},
                                 {"ShowReport", false},
                                 {"OutGrid", o}});
         },
         11, 9, 0, 10, 0, 8, 1e-9},
        {"plane fit, 54 positions with spacings and counts (code 3)", 6,
         [](Application& app, const std::string& d, const std::string& o) {
             // Spacings of 0.05 and counts of 161 rows and 201 columns describe one lattice:
             // 8/0.05 + 1 = 161 and 10/0.05 + 1 = 201. The trailing four carry regression orders
             // of 1 in the positions the curved-surface test uses for them.
             app.v6("GridData",
                    Pos54({d, 0, 1, 2, 0.0, 10.0, 0.0, 8.0, 0.05, 0.05, 161, 201, 3, o, 1},
                          {1, 1, 1, 1}));
         },
         201, 161, 0, 10, 0, 8, 1e-9},
        {"plane fit, named regression with report", 8,
         [](Application& app, const std::string& d, const std::string& o) {
             // No column arguments are passed, so the case relies on the call's default columns
             // reading the file's x, y and z.
             app.v8("GridData", {{"DataFile", d},
                                 {"NumCols", 201},
                                 {"NumRows", 161},
                                 {"XMin", 0.0},
                                 {"XMax", 10.0},
                                 {"YMin", 0.0},
                                 {"YMax", 8.0},
                                 {"Algorithm", 7},
                                 {"ShowReport", true},
                                 {"OutGrid", o},
                                 {"RegrMaxXOrder", 1},
                                 {"RegrMaxYOrder", 1},
                                 {"RegrMaxTotalOrder", 1}});
         },
         201, 161, 0, 10, 0, 8, 1e-9},
        {"capture plane, 54 positions with counts only", 6,
         [](Application& app, const std::string& d, const std::string& o) {
             // The extent reaches beyond the data, yet the edge nodes are held to the plane; 10
             // nodes give spacings of 12/9 across and 11/9 up.
             app.v6("GridData",
                    Pos54({d, 0, 1, 2, -1.0, 11.0, -2.0, 9.0, Missing, Missing, 10, 10, 3, o, 1},
                          {1, 1, 1, 1}));
         },
         10, 10, -1, 11, -2, 9, 1e-9},
        {"point list to grid (version 6, code 6 = triangulation, rows before columns)", 6,
         [](Application& app, const std::string& d, const std::string& o) {
             // Counts come rows first: 5 rows and 11 columns, so spacing is 10/10 = 1 across and
             // 8/4 = 2 up. Integer limits must bind where other cases pass doubles.
             app.v6("GridData", {d, 0, 1, 2, 0, 10.0, 0, 8.0, Missing, Missing, 5, 11, 6, o});
         },
         11, 5, 0, 10, 0, 8, 1e-9},
        {"point list to grid, typed call", 8,
         [](Application& app, const std::string& d, const std::string& o) {
             // Designated initializers must follow the declaration order of the argument type's
             // members, so a reordered list does not compile.
             app.GridData({.DataFile = d,
                           .NumCols = 11,
                           .NumRows = 5,
                           .XMin = 0,
                           .XMax = 10,
                           .YMin = 0,
                           .YMax = 8,
                           .Algorithm = 9,
                           .ShowReport = false,
                           .OutGrid = o});
         },
         11, 5, 0, 10, 0, 8, 1e-9},
        {"regrid points with the engine's own limits (four omitted)", 6,
         [](Application& app, const std::string& d, const std::string& o) {
             // With all four limits omitted, the expected layout puts the engine's own limits at
             // 0..10 and 0..8; spacings 1 and 2 then give 11 columns and 5 rows.
             app.v6("GridData", {d, 0, 1, 2, Missing, Missing, Missing, Missing, 1.0, 2.0, Missing,
                                 Missing, 6, o});
         },
         11, 5, 0, 10, 0, 8, 1e-9},
        {"capture plane, named regression 10 x 10 with report", 8,
         [](Application& app, const std::string& d, const std::string& o) {
             // The named form of the extrapolating 10 x 10 plane fit, with the same layout and
             // tolerance as its version-6 counterpart.
             app.v8("GridData", {{"DataFile", d},
                                 {"NumCols", 10},
                                 {"NumRows", 10},
                                 {"XMin", -1.0},
                                 {"XMax", 11.0},
                                 {"YMin", -2.0},
                                 {"YMax", 9.0},
                                 {"Algorithm", 7},
                                 {"ShowReport", true},
                                 {"OutGrid", o},
                                 {"RegrMaxXOrder", 1},
                                 {"RegrMaxYOrder", 1},
                                 {"RegrMaxTotalOrder", 1}});
         },
         10, 10, -1, 11, -2, 9, 1e-9},
        {"regrid at exact resolution, named kriging without a filter", 8,
         [](Application& app, const std::string& d, const std::string& o) {
             // The filtered kriging call without its exclusion filter must give the same layout.
             app.v8("GridData", {{"DataFile", d},
                                 {"XCol", 1},
                                 {"yCol", 2},
                                 {"zCol", 3},
                                 {"NumCols", 21},
                                 {"NumRows", 17},
                                 {"XMin", 0.0},
                                 {"XMax", 10.0},
                                 {"YMin", 0.0},
                                 {"YMax", 8.0},
                                 {"Algorithm", 2},
                                 {"ShowReport", false},
                                 {"OutGrid", o}});
         },
         21, 17, 0, 10, 0, 8, kGeometryOnly},
        {"conversion with inverse distance", 8,
         [](Application& app, const std::string& d, const std::string& o) {
             // Counts 6 and 5 over 0..10 and 0..8 give a spacing of 2 both ways.
             app.v8("GridData", {{"DataFile", d},
                                 {"XCol", 1},
                                 {"yCol", 2},
                                 {"zCol", 3},
                                 {"NumCols", 6},
                                 {"NumRows", 5},
                                 {"XMin", 0.0},
                                 {"XMax", 10.0},
                                 {"YMin", 0.0},
                                 {"YMax", 8.0},
                                 {"Algorithm", 1},
                                 {"ShowReport", false},
                                 {"OutGrid", o}});
         },
         6, 5, 0, 10, 0, 8, kGeometryOnly},
        {"conversion with nearest neighbour, non-whole column count", 8,
         [](Application& app, const std::string& d, const std::string& o) {
             // Names given in three letter cases must bind all the same. A count of 6.5 columns
             // must come out as 6. Per the case names, version-8 code 6 is nearest neighbour while
             // version-6 code 6 is triangulation.
             app.v8("GridData", {{"datafile", d},
                                 {"xcol", 1},
                                 {"YCOL", 2},
                                 {"zCol", 3},
                                 {"NumCols", 6.5},
                                 {"NumRows", 5},
                                 {"XMin", 0.0},
                                 {"XMax", 10.0},
                                 {"YMin", 0.0},
                                 {"YMax", 8.0},
                                 {"Algorithm", 6},
                                 {"ShowReport", false},
                                 {"OutGrid", o}});
         },
         6, 5, 0, 10, 0, 8, kGeometryOnly},
    };

    // One plane both writes the data file and gives the value each exact case is checked against.
    const Plane plane;
    const std::string data = WritePlaneData("plane.dat", plane);
    // Numbering the outputs g1.grd, g2.grd and so on keeps one case's grid from being read as
    // another's.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caller);
        // Each case gets a new instance of its dialect, and QuitAllInstances ends it before the
        // next case starts.
        auto app = c.version == 6 ? V6() : V8();
        const std::string out = dir.file("g" + std::to_string(++n) + ".grd");
        ASSERT_NO_THROW(c.call(*app, data, out));
        // The format is detected from the written file, not taken from the call.
        EXPECT_EQ(engine::DetectGridFormat(out),
                  c.version == 6 ? GridFormat::DSBB : GridFormat::DSRB);
        const engine::Grid g = engine::ReadGridFile(out);
        ASSERT_EQ(g.nCols, c.cols);
        ASSERT_EQ(g.nRows, c.rows);
        // The minima must match exactly; the maxima are allowed 1e-12 of rounding.
        EXPECT_DOUBLE_EQ(g.xMin, c.xMin);
        EXPECT_NEAR(g.xMax, c.xMax, 1e-12);
        EXPECT_DOUBLE_EQ(g.yMin, c.yMin);
        EXPECT_NEAR(g.yMax, c.yMax, 1e-12);
        // float32 grids hold about 7 digits.
        const double tol = c.version == 6 ? std::max(c.tolerance, 2e-6) : c.tolerance;
        for (int r = 0; r < g.nRows; ++r)
            for (int k = 0; k < g.nCols; ++k) {
                const double z = g.at(k, r);
                if (std::isnan(c.tolerance)) {
                    EXPECT_FALSE(engine::IsBlank(z)) << "node " << k << "," << r;
                } else {
                    // ASSERT ends the case at the first bad node, so a wrong 201 x 161 grid
                    // reports one node rather than up to 32361.
                    ASSERT_NEAR(z, plane(g.X(k), g.Y(r)), tol) << "node " << k << "," << r;
                }
            }
        engine::QuitAllInstances();
    }
}

// The bubble regrid grids the XYZ export of a blanked grid: its blank nodes are no
// data in either dialect (version 6 passes no filter, version 8 "Z > 1E38"), so the
// grid is that of the other nodes and the bubble is filled from around it.
TEST_F(EngineTest, RegridOfABlankedExportFillsTheBubble) {
    const Plane plane;
    // Two files of one 11 x 9 integer lattice: temp.dat holds every node with the blank value in
    // the bubble, and kept.dat leaves the bubble's rows out. Binary mode writes the "\r\n" line
    // ends as given.
    std::ofstream all(dir.file("temp.dat"), std::ios::binary);
    std::ofstream kept(dir.file("kept.dat"), std::ios::binary);
    // 17 significant digits let each plane value be read back as the double it was.
    all.precision(17);
    kept.precision(17);
    for (int r = 0; r <= 8; ++r)
        for (int c = 0; c <= 10; ++c) {
            // Columns 4 to 6 and rows 3 to 5 make a 3 x 3 bubble of 9 nodes around (5, 4).
            const bool bubble = c >= 4 && c <= 6 && r >= 3 && r <= 5;
            all << c << " " << r << " " << (bubble ? engine::kBlank : plane(c, r)) << "\r\n";
            if (!bubble) kept << c << " " << r << " " << plane(c, r) << "\r\n";
        }
    all.close();
    kept.close();
    // Position 0, the data path, is filled per file, and the output is appended as the 14th value.
    // Spacing 1.0 over 0..10 and 0..8 gives the same 11 x 9 lattice as the version-8 counts.
    const std::vector<Variant> v6 = {Missing, 0,   1,   2,       0.0,     10.0, 0.0,
                                     8.0,     1.0, 1.0, Missing, Missing, 1};
    const std::vector<engine::NamedArg> v8 = {
        {"XCol", 1},     {"yCol", 2},    {"zCol", 3},      {"ExclusionFilter", "Z > 1E38"},
        {"NumCols", 11}, {"NumRows", 9}, {"XMin", 0.0},    {"XMax", 10.0},
        {"YMin", 0.0},   {"YMax", 8.0},  {"Algorithm", 2}, {"ShowReport", false}};
    for (int version : {6, 8}) {
        SCOPED_TRACE(version);
        auto app = version == 6 ? V6() : V8();
        std::vector<engine::Grid> grids;
        for (const char* data : {"temp.dat", "kept.dat"}) {
            // Both versions write the same two output names; each grid is read right after its
            // call, before a later call overwrites it.
            const std::string out = dir.file(std::string(data) + ".grd");
            if (version == 6) {
                auto args = v6;
                args[0] = dir.file(data);
                args.push_back(out);
                app->v6("GridData", args);
            } else {
                auto args = v8;
                args.push_back({"DataFile", dir.file(data)});
                args.push_back({"OutGrid", out});
                app->v8("GridData", args);
            }
            grids.push_back(engine::ReadGridFile(out));
        }
        // Equal nodes show the blank rows were dropped exactly as if they were absent, not gridded
        // as values.
        EXPECT_EQ(grids[0].z, grids[1].z);
        // Node (5, 4) lies at x 5, y 4, the bubble's centre, 2 units from the nearest kept point.
        EXPECT_NEAR(grids[0].at(5, 4), plane(5, 4), 0.01) << "the bubble's centre is filled";
        engine::QuitAllInstances();
    }
}

// The columns of a version-6 call count from 0, of a version-8 call from 1: both
// pick the same columns of a file whose plane sits in columns 2 to 4.
TEST_F(EngineTest, ColumnNumbersOfTheTwoDialectsPickTheSameColumns) {
    const Plane plane;
    // Each row starts with a constant 99, so x, y and z sit in columns 1 to 3 counted from 0 and 2
    // to 4 counted from 1.
    std::ofstream f(dir.file("shifted.dat"));
    f.precision(17);
    // The nine points at x 0, 4, 10 and y 0, 3, 8 span 0..10 and 0..8 without sitting on the
    // grid's centre node.
    for (double x : {0.0, 4.0, 10.0})
        for (double y : {0.0, 3.0, 8.0})
            f << "99 " << x << " " << y << " " << plane(x, y) << "\n";
    f.close();
    auto v6 = V6();
    auto v8 = V8();
    // Spacings 5 and 4 over 0..10 and 0..8 give 3 x 3 nodes, matching the version-8 counts; code 6
    // and Algorithm 9 both name triangulation.
    v6->v6("GridData", {dir.file("shifted.dat"), 1, 2, 3, 0.0, 10.0, 0.0, 8.0, 5.0, 4.0, Missing,
                        Missing, 6, dir.file("a.grd")});
    // No limits are passed, so the 0..10 and 0..8 extent of the version-6 call must also come from
    // the data here.
    v8->v8("GridData", {{"DataFile", dir.file("shifted.dat")},
                        {"xCol", 2},
                        {"yCol", 3},
                        {"zCol", 4},
                        {"NumCols", 3},
                        {"NumRows", 3},
                        {"Algorithm", 9},
                        {"OutGrid", dir.file("b.grd")}});
    const auto a = engine::ReadGridFile(dir.file("a.grd"));
    const auto b = engine::ReadGridFile(dir.file("b.grd"));
    ASSERT_EQ(a.z.size(), 9u);
    ASSERT_EQ(b.z.size(), 9u);
    // The 1e-6 allowance covers the float32 nodes of the version-6 grid.
    for (std::size_t i = 0; i < 9; ++i)
        EXPECT_NEAR(a.z[i], b.z[i], 1e-6);
    // Column 1, row 1 of a 3 x 3 lattice over 0..10 and 0..8 is x 5, y 4, where no point lies, so
    // matching the plane there needs x, y and z read from the right columns.
    EXPECT_NEAR(b.at(1, 1), plane(5, 4), 1e-12);
}

// A curved surface (no method reproduces it exactly, and each method answers it
// differently), sampled like WritePlaneData with a gap in the middle of the extent.
double Curved(double x, double y) {
    return 2 + 0.3 * x - 0.2 * y + 0.05 * x * x - 0.04 * x * y + 0.08 * y * y + std::sin(x);
}

// The gap in the middle of the curved surface's sample.
bool OutsideTheGap(double x, double y) {
    // Points within 2.5 of (5, 4) are dropped, so a node at (5, 4) is at least 2.5 from every
    // sample.
    return std::hypot(x - 5, y - 4) > 2.5;
}

// The grid the engine itself makes from the file for these options: what every call
// that asks for them must write, node for node.
engine::Grid Reference(const std::string& data, engine::GridDataOptions opt) {
    // opt is taken by value, so the caller's options keep their own fields. 11 x 9 nodes over
    // 0..10 and 0..8 is a spacing of 1, the lattice every call in the curved tests asks for.
    opt.NumCols = 11;
    opt.NumRows = 9;
    opt.xMin = 0, opt.xMax = 10, opt.yMin = 0, opt.yMax = 8;
    // Columns 0, 1 and 2 are read as x, y and z, the columns the version-6 calls name.
    return engine::GridPoints(engine::ReadXYZColumns(data, 0, 1, 2), opt);
}

// Version-6 grids hold float32 nodes; version-8 grids the doubles.
void ExpectSameNodes(const engine::Grid& got, const engine::Grid& want, bool float32) {
    // got is indexed by want's node count, which the row and column checks make equal.
    ASSERT_EQ(got.nCols, want.nCols);
    ASSERT_EQ(got.nRows, want.nRows);
    for (std::size_t i = 0; i < want.z.size(); ++i) {
        // An expected blank must be blank in the result, and no value is compared.
        if (engine::IsBlank(want.z[i])) {
            EXPECT_TRUE(engine::IsBlank(got.z[i])) << "node " << i;
            continue;
        }
        // For float32 the allowance scales with the value but never drops below 1e-6: a node of
        // 250 may differ by 2.5e-4, and a node of 0.3 by 1e-6.
        const double tol = float32 ? 1e-6 * std::max(1.0, std::fabs(want.z[i])) : 1e-12;
        EXPECT_NEAR(got.z[i], want.z[i], tol) << "node " << i;
    }
}

// Largest absolute node difference. b is indexed by a's size, so callers pass grids of one layout,
// as every grid from Reference is.
double LargestDifference(const engine::Grid& a, const engine::Grid& b) {
    double d = 0;
    for (std::size_t i = 0; i < a.z.size(); ++i)
        d = std::max(d, std::fabs(a.z[i] - b.z[i]));
    return d;
}

// Each version-6 gridding code and its version-8 counterpart write the grid of the
// method they name, on a surface where the methods differ: a swapped code table fails.
TEST_F(EngineTest, BothDialectsGridTheCurvedSurfaceWithTheMethodTheCodeNames) {
    const std::string data = WriteScatteredData("curved.dat", Curved, 80, OutsideTheGap);
    engine::GridDataOptions regression;
    regression.Algorithm = engine::kAlgPolyRegression;
    regression.RegrMaxXOrder = regression.RegrMaxYOrder = regression.RegrMaxTotalOrder = 2;
    engine::GridDataOptions kriging, triangulation;
    kriging.Algorithm = engine::kAlgKriging;
    triangulation.Algorithm = engine::kAlgTriangulation;
    const struct {
        const char* name;
        int v6Code, v8Code;
        engine::GridDataOptions opt;
    } cases[] = {
        {"kriging", 1, 2, kriging},
        {"polynomial regression", 3, 7, regression},
        {"triangulation", 6, 9, triangulation},
    };
    std::vector<engine::Grid> refs;
    for (const auto& c : cases)
        refs.push_back(Reference(data, c.opt));
    // Every pair of references must differ by more than 0.05 somewhere, so a call running the
    // wrong method cannot pass as the right one.
    for (std::size_t i = 0; i < refs.size(); ++i)
        for (std::size_t j = i + 1; j < refs.size(); ++j)
            ASSERT_GT(LargestDifference(refs[i], refs[j]), 0.05)
                << cases[i].name << " and " << cases[j].name << " must differ on this surface";

    auto v6 = V6();
    auto v8 = V8();
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const auto& c = cases[k];
        SCOPED_TRACE(c.name);
        const std::string a = dir.file(std::string("v6 ") + c.name + ".grd");
        const std::string b = dir.file(std::string("v8 ") + c.name + ".grd");
        // Counts 9 and 11 are rows then columns, matching Reference's 11 x 9; positions 51 to 54
        // carry the three regression orders and false.
        v6->v6("GridData", Pos54({data, 0, 1, 2, 0.0, 10.0, 0.0, 8.0, Missing, Missing, 9, 11,
                                  c.v6Code, a, 1},
                                 {c.opt.RegrMaxXOrder, c.opt.RegrMaxYOrder,
                                  c.opt.RegrMaxTotalOrder, false}));
        v8->v8("GridData", {{"DataFile", data},
                            {"NumCols", 11},
                            {"NumRows", 9},
                            {"xMin", 0.0},
                            {"xMax", 10.0},
                            {"yMin", 0.0},
                            {"yMax", 8.0},
                            {"Algorithm", c.v8Code},
                            {"ShowReport", false},
                            {"RegrMaxXOrder", c.opt.RegrMaxXOrder},
                            {"RegrMaxYOrder", c.opt.RegrMaxYOrder},
                            {"RegrMaxTotalOrder", c.opt.RegrMaxTotalOrder},
                            {"OutGrid", b}});
        // One reference checks both dialects' grids, so the version-6 code and the version-8 code
        // must name one method.
        ExpectSameNodes(engine::ReadGridFile(a), refs[k], true);
        ExpectSameNodes(engine::ReadGridFile(b), refs[k], false);
    }
}

// The inverse-distance power and the kriging search radius given in a call are the ones
// the method uses: each gives the engine's own grid for that value, and different values
// give different grids.
TEST_F(EngineTest, InverseDistancePowerAndKrigingSearchRadiusReachTheMethod) {
    const std::string data = WriteScatteredData("curved.dat", Curved, 80, OutsideTheGap);
    auto app = V8();
    // Each call sends the shared 11 x 9 layout over 0..10 and 0..8 plus the extra named arguments,
    // then reads back the written grid.
    auto call = [&](const std::string& out, int algorithm, std::vector<engine::NamedArg> extra) {
        std::vector<engine::NamedArg> args = {{"DataFile", data}, {"NumCols", 11},
                                              {"NumRows", 9},     {"xMin", 0.0},
                                              {"xMax", 10.0},     {"yMin", 0.0},
                                              {"yMax", 8.0},      {"Algorithm", algorithm},
                                              {"OutGrid", out}};
        args.insert(args.end(), extra.begin(), extra.end());
        app->v8("GridData", args);
        return engine::ReadGridFile(out);
    };

    engine::GridDataOptions idw;
    idw.Algorithm = engine::kAlgInverseDistance;
    std::vector<engine::Grid> byPower;
    for (double power : {1.0, 4.0}) {
        SCOPED_TRACE(power);
        idw.Power = power;
        // Both powers write idw.grd; each grid is read back before the second call overwrites the
        // file.
        byPower.push_back(call(dir.file("idw.grd"), 1, {{"IDPower", power}}));
        ExpectSameNodes(byPower.back(), Reference(data, idw), false);
    }
    // Powers 1 and 4 must differ by over 0.05 somewhere, so a power that never reached the method
    // would fail.
    EXPECT_GT(LargestDifference(byPower[0], byPower[1]), 0.05);

    // Nodes in the gap, farther than the radius from every point, are blank; without
    // the search (or with it switched off) none is.
    engine::GridDataOptions kriging;
    kriging.Algorithm = engine::kAlgKriging;
    kriging.SearchRadius = 1.5;
    // With a radius of 1.5, node (5, 4), at least 2.5 from every sample, has no point within
    // reach.
    const engine::Grid near = call(dir.file("near.grd"), 2,
                                   {{"SearchEnable", true}, {"SearchRad1", 1.5}});
    ExpectSameNodes(near, Reference(data, kriging), false);
    EXPECT_TRUE(engine::IsBlank(near.at(5, 4)));
    int blanks = 0;
    for (double z : near.z)
        blanks += engine::IsBlank(z);
    EXPECT_GT(blanks, 0);
    // Fewer than 10 blanks: the radius must blank the gap's centre without spreading over the
    // grid.
    EXPECT_LT(blanks, 10);
    // Neither the call without search arguments nor the one with SearchEnable false may blank any
    // node, even though the latter passes the radius.
    for (const engine::Grid& all :
         {call(dir.file("all.grd"), 2, {}),
          call(dir.file("off.grd"), 2, {{"SearchEnable", false}, {"SearchRad1", 1.5}})})
        for (double z : all.z)
            EXPECT_FALSE(engine::IsBlank(z));
}

}  // namespace
}  // namespace orv::test
