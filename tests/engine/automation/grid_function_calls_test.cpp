// The transform, formula, calculus and extraction calls the toolkit's windows make, in
// both dialects: each argument set binds, does what the window asks (the same grid the
// engine core gives for that operation) and writes the layout of its instance; wrong
// input is an automation error naming the member, with no output left behind; the grids
// written open in GDAL with their geometry.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <numbers>
#include <regex>

#include "engine/ops/calculus.h"
#include "engine/ops/convert.h"
#include "engine/ops/extract.h"
#include "engine/ops/gridmath.h"
#include "engine/ops/transform.h"
#include "engine_fixture.h"

namespace orv::test {
namespace {

using engine::Application;
using engine::Grid;
using engine::GridFormat;
using engine::kBlank;
using engine::Missing;
using engine::NamedArg;
using engine::Variant;

// 7 x 5 nodes over x 2..5, y -1..1, a tilted, curved surface with one blank node: no
// mirror or turn maps it onto itself. B has the same geometry.
Grid SurfaceA() {
    // Seven columns over x 2..5 and five rows over y -1..1 give a spacing of 0.5 both ways, which
    // the GDAL checks below rely on.
    Grid g(7, 5, 2, 5, -1, 1, 0.0);
    // The x*x*y term bends the surface, so no mirror, turn or z flip reproduces it. At x 2, y -1
    // the height is 1.5 + 0.8 + 0.3 - 0.4 = 2.2. Over the nodes the heights run from 1.3 (x 5, y
    // -1) to 5.7 (x 5, y 1), so none is zero.
    for (int r = 0; r < g.nRows; ++r)
        for (int c = 0; c < g.nCols; ++c)
            g.at(c, r) = 1.5 + 0.4 * g.X(c) - 0.3 * g.Y(r) + 0.1 * g.X(c) * g.X(c) * g.Y(r);
    // A single blank node lets each case check that blanks land where the engine core puts them
    // after a mirror, turn or extract.
    g.at(5, 1) = kBlank;
    return g;
}
Grid SurfaceB() {
    Grid g(7, 5, 2, 5, -1, 1, 0.0);
    // The heights repeat every 5 flat indices while a row holds 7 nodes, so B varies both along
    // and across rows.
    for (std::size_t i = 0; i < g.z.size(); ++i)
        g.z[i] = 2.0 + 0.25 * static_cast<double>(i % 5);
    // B's blank is at a different node from A's, so two-grid formulas meet a blank from each side.
    g.z[3] = kBlank;
    return g;
}

// These are the paths handed to a case's call: the two stored inputs and this case's own output.
struct Files {
    std::string a, b, out;
};

// Each entry is one automation call as a window makes it, paired with the engine-core operation
// whose grid the output must equal.
struct CallCase {
    // This label is shown by SCOPED_TRACE so a failure names its case.
    const char* caller;
    // A value of 6 starts a V6() instance and any other value starts V8(). The instance's version
    // also picks the default output layout.
    int version;  // the instance
    // The call runs through the automation layer and must not throw.
    std::function<void(Application&, const Files&)> call;
    // The expectation is given the grids as read back from their files.
    std::function<Grid(const Grid& a, const Grid& b)> expected;
    bool xyz = false;                    // XYZ text instead of a grid
    // When unset, the layout is DSBB for a version-6 instance and DSRB otherwise.
    std::optional<GridFormat> format{};  // default: the instance's own layout
};

// Ten degrees is about 0.1745 in radians, and the same value goes to both the call's Param1 and
// TerrainAspect.
constexpr double kTenDegrees = 10 * std::numbers::pi / 180;

std::vector<CallCase> Cases() {
    using namespace engine;
    // This builds an expectation that evaluates the very formula text the call sends. It passes a
    // null B for formulas over A alone.
    auto math = [](const char* f, bool withB) {
        return [f, withB](const Grid& a, const Grid& b) {
            return EvaluateGridFormula(f, a, withB ? &b : nullptr);
        };
    };
    // Rezero: the version-8 form under either keyword.
    auto rezero = [](Application& app, const Files& f) {
        app.v8("GridTransform", {{"InGrid", f.a},
                                 {"Operation", 1},
                                 {"XOffset", -2.0},
                                 {"YOffset", 1.0},
                                 {"OutGrid", f.out}});
    };
    // The expected grid uses the same offsets, -2 in x and 1 in y, that the call passes.
    auto rezeroed = [](const Grid& a, const Grid&) { return OffsetGrid(a, -2, 1); };
    // The named version-8 form must also bind on a version-6 instance. Its output then takes the
    // version-6 default layout, DSBB.
    return {
        {"rezero offset, version-8 form on a version-6 instance", 6, rezero, rezeroed},
        {"rezero offset", 8, rezero, rezeroed},
        {"rezero formula with a negative minimum", 6,
         [](Application& app, const Files& f) {
             // A binary minus followed by a negative constant must parse. Because the expectation
             // evaluates the same text, only the binding and the written grid are checked.
             app.v8("GridMath",
                    {{"Function", "C = A - -0.75"}, {"InGridA", f.a}, {"OutGridC", f.out}});
         },
         math("C = A - -0.75", false)},
        // Compare grids.
        {"compare, maximum", 6,
         [](Application& app, const Files& f) {
             // In the version-6 form, A, B and the output come first, the fourth position is left
             // Missing, and the formula is fifth.
             app.v6("GridMath", {f.a, f.b, f.out, Missing, "C=max(A,B)"});
         },
         math("C=max(A,B)", true)},
        {"compare, minimum", 8,
         [](Application& app, const Files& f) {
             app.v8("GridMath", {{"Function", "C=min(A,B)"},
                                 {"InGridA", f.a},
                                 {"InGridB", f.b},
                                 {"OutGridC", f.out}});
         },
         math("C=min(A,B)", true)},
        // Process: mirrors, turns, inverse, mirror in z, terrain.
        {"mirror X", 8,
         [](Application& app, const Files& f) {
             // In this dialect, Operation 4 mirrors in X and Operation 5 mirrors in Y.
             app.v8("GridTransform", {{"InGrid", f.a}, {"Operation", 4}, {"OutGrid", f.out}});
         },
         [](const Grid& a, const Grid&) { return MirrorGridX(a); }},
        {"mirror Y", 8,
         [](Application& app, const Files& f) {
             app.v8("GridTransform", {{"InGrid", f.a}, {"Operation", 5}, {"OutGrid", f.out}});
         },
         [](const Grid& a, const Grid&) { return MirrorGridY(a); }},
        {"rotate 90 clockwise", 8,
         [](Application& app, const Files& f) {
             // Operation 3 turns the grid by the Rotation given in degrees.
             app.v8("GridTransform",
                    {{"InGrid", f.a}, {"Operation", 3}, {"Rotation", -90}, {"OutGrid", f.out}});
         },
         [](const Grid& a, const Grid&) { return RotateGrid(a, -90); }},
        {"rotate 180", 8,
         [](Application& app, const Files& f) {
             // Turning by -180 and by 180 give the same grid, so the expectation uses 180.
             app.v8("GridTransform",
                    {{"InGrid", f.a}, {"Operation", 3}, {"Rotation", -180}, {"OutGrid", f.out}});
         },
         [](const Grid& a, const Grid&) { return RotateGrid(a, 180); }},
        {"rotate 270 clockwise", 8,
         [](Application& app, const Files& f) {
             // A turn of -270 equals -270 + 360 = 90, so the expectation is RotateGrid(a, 90).
             app.v8("GridTransform",
                    {{"InGrid", f.a}, {"Operation", 3}, {"Rotation", -270}, {"OutGrid", f.out}});
         },
         [](const Grid& a, const Grid&) { return RotateGrid(a, 90); }},
        {"inverse", 8,
         [](Application& app, const Files& f) {
             // Every node of A is at least 1.3, so the only blank in the inverse is A's own blank.
             app.v8("GridMath", {{"Function", "C=1/A"}, {"InGridA", f.a}, {"OutGridC", f.out}});
         },
         math("C=1/A", false)},
        {"mirror Z within the range 1.25 .. 4.5", 8,
         [](Application& app, const Files& f) {
             // The window writes the mirror as "max - A + min", which is 5.75 - A. For example, A
             // = 2.2 gives 3.55.
             app.v8("GridMath",
                    {{"Function", "C=4.5-A +1.25"}, {"InGridA", f.a}, {"OutGridC", f.out}});
         },
         math("C=4.5-A +1.25", false)},
        {"mould rotation: mirror Z, then mirror X", 8,
         [](Application& app, const Files& f) {
             // The intermediate name is derived from this case's output, so it cannot collide with
             // another case; only the final output is compared.
             const std::string temp = f.out + ".temp.grd";
             app.v8("GridMath", {{"Function", "C=3-A +-2"}, {"InGridA", f.a}, {"OutGridC", temp}});
             // This second call reads the grid the first call just wrote on the same instance, so
             // the two calls must run in this order.
             app.v8("GridTransform", {{"InGrid", temp}, {"Operation", 4}, {"OutGrid", f.out}});
         },
         [](const Grid& a, const Grid&) {
             // The expectation composes the core operations in the same order: 1 - A first, then
             // the X mirror.
             return MirrorGridX(EvaluateGridFormula("C=3-A +-2", a, nullptr));
         }},
        {"terrain slope", 8,
         [](Application& app, const Files& f) {
             app.v8("GridCalculus", {{"InGrid", f.a}, {"Operation", 4}, {"OutGrid", f.out}});
         },
         [](const Grid& a, const Grid&) { return TerrainSlope(a); }},
        {"terrain aspect, minimum slope in radians, float32 grid", 8,
         [](Application& app, const Files& f) {
             // OutFmt 3 asks for DSBB, which overrides the version-8 default of DSRB. The
             // comparison below therefore uses the DSBB tolerance.
             app.v8("GridCalculus", {{"InGrid", f.a},
                                     {"Operation", 5},
                                     {"Param1", kTenDegrees},
                                     {"OutGrid", f.out},
                                     {"OutFmt", 3}});
         },
         [](const Grid& a, const Grid&) { return TerrainAspect(a, kTenDegrees); }, false,
         GridFormat::DSBB},
        {"terrain slope, version 6", 6,
         [](Application& app, const Files& f) {
             // Position 2 is the operation code. The fifth position chooses slope here (0) and
             // aspect in the next case (1).
             app.v6("GridCalculus",
                    {f.a, 1, Missing, Missing, 0, Missing, Missing, Missing, f.out});
         },
         [](const Grid& a, const Grid&) { return TerrainSlope(a); }},
        {"terrain aspect, version 6", 6,
         [](Application& app, const Files& f) {
             // The version-6 aspect call has no minimum slope, so the expectation passes 0.
             app.v6("GridCalculus",
                    {f.a, 1, Missing, Missing, 1, Missing, Missing, Missing, f.out});
         },
         [](const Grid& a, const Grid&) { return TerrainAspect(a, 0); }},
        // Smoothing and curvature grids, curvature window.
        {"directional curvature, version 6", 6,
         [](Application& app, const Files& f) {
             // Operation 0 with differential code 2 is directional curvature, and the fourth
             // position holds its angle in degrees.
             app.v6("GridCalculus", {f.a, 0, 2, 30.0, Missing, Missing, Missing, Missing, f.out});
         },
         [](const Grid& a, const Grid&) { return DirectionalCurvature(a, 30); }},
        {"directional curvature, named", 8,
         [](Application& app, const Files& f) {
             // An angle that is not a round number shows that Param1 reaches the operation
             // unchanged.
             app.v8("GridCalculus",
                    {{"InGrid", f.a}, {"Operation", 3}, {"Param1", 123.45}, {"OutGrid", f.out}});
         },
         [](const Grid& a, const Grid&) { return DirectionalCurvature(a, 123.45); }},
        {"running maximum, named", 8,
         [](Application& app, const Files& f) {
             app.v8("GridMath", {{"Function", "C=max(A,B)"},
                                 {"InGridA", f.a},
                                 {"InGridB", f.b},
                                 {"OutGridC", f.out}});
         },
         math("C=max(A,B)", true)},
        {"copy a grid, version 6", 6,
         [](Application& app, const Files& f) {
             // With B Missing, the formula may use only A.
             app.v6("GridMath", {f.a, Missing, f.out, Missing, "C=A"});
         },
         math("C=A", false)},
        {"copy a grid, named", 8,
         [](Application& app, const Files& f) {
             app.v8("GridMath", {{"Function", "C=A"}, {"InGridA", f.a}, {"OutGridC", f.out}});
         },
         math("C=A", false)},
        // Cusp volume.
        {"height above the basal plane, version 6", 6,
         [](Application& app, const Files& f) {
             // The same five positions as above, but with 1 in the fourth position.
             app.v6("GridMath", {f.a, f.b, f.out, 1, "C=A-B"});
         },
         math("C=A-B", true)},
        {"height above the basal plane, named", 8,
         [](Application& app, const Files& f) {
             app.v8(
                 "GridMath",
                 {{"Function", "C=A-B"}, {"InGridA", f.a}, {"InGridB", f.b}, {"OutGridC", f.out}});
         },
         math("C=A-B", true)},
        {"raised plane, version 6", 6,
         [](Application& app, const Files& f) {
             app.v6("GridMath", {f.a, Missing, f.out, 1, "C = A +-3.25"});
         },
         math("C = A +-3.25", false)},
        {"raised plane, named", 8,
         [](Application& app, const Files& f) {
             // The constant ".5", written without a leading zero, must parse.
             app.v8("GridMath",
                    {{"Function", "C = A + .5"}, {"InGridA", f.a}, {"OutGridC", f.out}});
         },
         math("C = A + .5", false)},
        // Grid to VRML and Picza files: the grid mirrored in y as XYZ text.
        {"mirror Y as XYZ text, version 6", 6,
         [](Application& app, const Files& f) {
             // The two dialects number operations differently: version-6 code 4 is the Y mirror,
             // while version-8 Operation 4 is the X mirror. The ninth position, 3, asks for XYZ
             // text.
             app.v6("GridTransform",
                    {f.a, 4, Missing, Missing, Missing, Missing, Missing, f.out, 3});
         },
         [](const Grid& a, const Grid&) { return MirrorGridY(a); }, true},
        {"mirror Y as XYZ text, named", 8,
         [](Application& app, const Files& f) {
             app.v8("GridTransform",
                    {{"InGrid", f.a}, {"Operation", 5}, {"OutGrid", f.out}, {"OutFmt", 4}});
         },
         [](const Grid& a, const Grid&) { return MirrorGridY(a); }, true},
        // Extract.
        {"extract, version 6: rows 2..5, columns 3..7, every 2nd", 6,
         [](Application& app, const Files& f) {
             // The version-6 order is first row, first column, last row, last column, row step,
             // column step. ExtractGrid takes rows first: {r1, r2, rStep, c1, c2, cStep}.
             app.v6("GridExtract", {f.a, 2, 3, 5, 7, 2, 2, f.out});
         },
         [](const Grid& a, const Grid&) {
             return ExtractGrid(a, {2, 5, 2, 3, 7, 2});
         }},
        {"extract, version-8 positions: the same box", 8,
         [](Application& app, const Files& f) {
             // The version-8 positional order matches ExtractGrid's: rows 2..5 step 2, then
             // columns 3..7 step 2.
             app.v8pos("GridExtract", {f.a, 2, 5, 2, 3, 7, 2, f.out});
         },
         [](const Grid& a, const Grid&) {
             return ExtractGrid(a, {2, 5, 2, 3, 7, 2});
         }},
        {"point-cloud extract, named, whole grid every 2nd node", 6,
         [](Application& app, const Files& f) {
             // A value of -1 for a first or last index means the whole range, so rows 1..5 and
             // columns 1..7 are taken.
             app.v8("GridExtract", {{"InGrid", f.a},
                                    {"r1", -1},
                                    {"r2", -1},
                                    {"rFreq", 2},
                                    {"c1", -1},
                                    {"c2", -1},
                                    {"cFreq", 2},
                                    {"OutGrid", f.out}});
         },
         [](const Grid& a, const Grid&) {
             return ExtractGrid(a, {1, 5, 2, 1, 7, 2});
         }},
        {"point-cloud extract, named, a box at every node", 8,
         [](Application& app, const Files& f) {
             // A step of -1 takes every node, which ExtractGrid expresses as step 1.
             app.v8("GridExtract", {{"InGrid", f.a},
                                    {"r1", 2},
                                    {"r2", 4},
                                    {"rFreq", -1},
                                    {"c1", 2},
                                    {"c2", 6},
                                    {"cFreq", -1},
                                    {"OutGrid", f.out}});
         },
         [](const Grid& a, const Grid&) {
             return ExtractGrid(a, {2, 4, 1, 2, 6, 1});
         }},
    };
}

TEST_F(EngineTest, TransformFormulaCalculusAndExtractCallsOfBothDialects) {
    // A is stored as DSRB and B as DSBB.
    const std::string a = dir.file("a.grd"), b = dir.file("b.grd");
    engine::WriteGridFile(a, SurfaceA(), GridFormat::DSRB);
    engine::WriteGridFile(b, SurfaceB(), GridFormat::DSBB);
    // The expectations are computed from the grids as read back, not from SurfaceA or SurfaceB, so
    // any rounding by the stored layout is on both sides of the comparison.
    const Grid ga = engine::ReadGridFile(a), gb = engine::ReadGridFile(b);
    // The counter gives each case its own output file, so no case can pass by reading an earlier
    // case's output.
    int n = 0;
    for (const auto& c : Cases()) {
        SCOPED_TRACE(c.caller);
        // Each case gets a fresh instance, which QuitAllInstances closes before the next case.
        auto app = c.version == 6 ? V6() : V8();
        const Files f{a, b, dir.file("out" + std::to_string(++n) + (c.xyz ? ".dat" : ".grd"))};
        ASSERT_NO_THROW(c.call(*app, f));
        const Grid want = c.expected(ga, gb);
        if (c.xyz) {
            // The expected grid is written with the engine's own XYZ writer, so the comparison is
            // byte for byte.
            engine::WriteXYZFile(dir.file("want.dat"), want);
            // dir.read takes a name relative to the test directory, hence only the file name is
            // passed.
            EXPECT_EQ(dir.read(std::filesystem::path(f.out).filename().string()),
                      dir.read("want.dat"));
            engine::QuitAllInstances();
            continue;
        }
        const GridFormat format =
            c.format.value_or(c.version == 6 ? GridFormat::DSBB : GridFormat::DSRB);
        EXPECT_EQ(engine::DetectGridFormat(f.out), format);
        const Grid got = engine::ReadGridFile(f.out);
        // These are ASSERTs so that the node loop below never indexes past the end of got.z.
        ASSERT_EQ(got.nCols, want.nCols);
        ASSERT_EQ(got.nRows, want.nRows);
        EXPECT_DOUBLE_EQ(got.xMin, want.xMin);
        EXPECT_NEAR(got.xMax, want.xMax, 1e-12);
        EXPECT_DOUBLE_EQ(got.yMin, want.yMin);
        EXPECT_NEAR(got.yMax, want.yMax, 1e-12);
        int values = 0;
        for (std::size_t i = 0; i < want.z.size(); ++i) {
            if (engine::IsBlank(want.z[i])) {
                EXPECT_TRUE(engine::IsBlank(got.z[i])) << "node " << i;
            } else {
                ++values;
                // DSBB output is compared relative to 1e-6, with a floor of 1e-6 for small values:
                // want 5.7 allows 5.7e-6, and want 0.2 allows 1e-6. Every other layout must match
                // exactly.
                const double tol =
                    format == GridFormat::DSBB ? 1e-6 * std::max(1.0, std::fabs(want.z[i])) : 0;
                EXPECT_NEAR(got.z[i], want.z[i], tol) << "node " << i;
            }
        }
        // This fails a case whose output is all blank, which would otherwise pass the blank checks
        // alone.
        EXPECT_GT(values, 0) << "every node blank";
        engine::QuitAllInstances();
    }
}

// Wrong input to each member: an automation error that names the member and what is
// wrong, and no file under the output's name.
TEST_F(EngineTest, BadTransformFormulaCalculusAndExtractCallsLeaveNoOutput) {
    const std::string a = dir.file("a.grd"), other = dir.file("other.grd");
    engine::WriteGridFile(a, SurfaceA(), GridFormat::DSRB);
    // This grid has A's extents but 6 columns instead of 7, so only its geometry differs.
    engine::WriteGridFile(other, Grid(6, 5, 2, 5, -1, 1, 1.0), GridFormat::DSRB);
    // The file has a grid's extension but holds XYZ text.
    dir.write("text.grd", "x y z\n1 2 3\n");
    // Every case uses this one output path, so the check after each call also shows that no
    // earlier case left the file behind.
    const std::string out = dir.file("out.grd");
    // These two instances serve all cases; each failing call must leave them usable for the next.
    auto v6 = V6();
    auto v8 = V8();
    struct Case {
        const char* what;
        std::function<void()> call;
        std::vector<std::string> mentions;
    };
    const std::vector<Case> cases = {
        {"unknown transform",
         [&] {
             v8->v8("GridTransform", {{"InGrid", a}, {"Operation", 7}, {"OutGrid", out}});
         },
         {"GridTransform", "operation 7"}},
        {"scaling",
         [&] {
             // Operation 1 with scales of 2.0 in the fifth and sixth positions is rejected, and
             // the error names XScale.
             v6->v6("GridTransform", {a, 1, Missing, Missing, 2.0, 2.0, Missing, out});
         },
         {"GridTransform", "XScale"}},
        {"turn that is not a quarter",
         [&] {
             v8->v8("GridTransform",
                    {{"InGrid", a}, {"Operation", 3}, {"Rotation", 45}, {"OutGrid", out}});
         },
         {"GridTransform", "Rotation 45"}},
        {"not a grid",
         [&] {
             v8->v8("GridTransform",
                    {{"InGrid", dir.file("text.grd")}, {"Operation", 4}, {"OutGrid", out}});
         },
         {"GridTransform", "text.grd"}},
        {"formula that does not parse",
         [&] {
             // A formula ending in a dangling operator must fail, and the error quotes the text.
             v6->v6("GridMath", {a, Missing, out, Missing, "C = A +"});
         },
         {"GridMath", "\"C = A +\"", "does not parse"}},
        {"grids of different geometry",
         [&] {
             v8->v8("GridMath",
                    {{"Function", "C=A-B"}, {"InGridA", a}, {"InGridB", other}, {"OutGridC", out}});
         },
         {"GridMath", "differ in geometry"}},
        {"B used without a grid B",
         [&] {
             v8->v8("GridMath", {{"Function", "C=max(A,B)"}, {"InGridA", a}, {"OutGridC", out}});
         },
         {"GridMath", "uses B"}},
        {"missing grid",
         [&] {
             v8->v8("GridMath",
                    {{"Function", "C=A"}, {"InGridA", dir.file("missing.grd")}, {"OutGridC", out}});
         },
         {"GridMath", "missing.grd"}},
        {"unknown calculus operation",
         [&] {
             v8->v8("GridCalculus", {{"InGrid", a}, {"Operation", 6}, {"OutGrid", out}});
         },
         {"GridCalculus", "operation 6"}},
        {"unknown version-6 calculus codes",
         [&] {
             // Operation 0 accepts differential code 2 above, but code 1 is rejected.
             v6->v6("GridCalculus", {a, 0, 1, 30.0, Missing, Missing, Missing, Missing, out});
         },
         {"GridCalculus", "operation 0 with differential code 1"}},
        {"curvature without its angle",
         [&] {
             v8->v8("GridCalculus", {{"InGrid", a}, {"Operation", 3}, {"OutGrid", out}});
         },
         {"GridCalculus", "Param1"}},
        {"an unused version-6 position",
         [&] {
             // A value in the sixth position, which slope does not use, is an error rather than
             // being ignored.
             v6->v6("GridCalculus", {a, 1, Missing, Missing, 0, 5, Missing, Missing, out});
         },
         {"GridCalculus", "position 6"}},
        {"box off the grid",
         [&] {
             // In the version-6 order, 6 is the last row, and A has only 5 rows.
             v6->v6("GridExtract", {a, 1, 1, 6, 7, 1, 1, out});
         },
         {"GridExtract", "last row 6 is off the grid"}},
        {"a step of 0",
         [&] {
             // The third version-8 position is the row step.
             v8->v8pos("GridExtract", {a, 1, 5, 0, 1, 7, 1, out});
         },
         {"GridExtract", "row step 0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The fixture's helper checks that the call raises an automation error whose text contains
        // each expected mention.
        ExpectAutomationError(c.call, c.mentions);
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

// A grid written by each member opens in GDAL with the node counts, origin and spacing
// expected (GDAL's origin is the upper-left cell corner, half a spacing outside the
// nodes). Skipped where gdalinfo is not installed.
TEST_F(EngineTest, GridsOfEachMemberOpenInGdalinfo) {
    // The check runs through the shell with its output discarded, and any non-zero status skips
    // the test.
    if (std::system("gdalinfo --version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "gdalinfo is not installed";
    const std::string a = dir.file("a.grd");
    engine::WriteGridFile(a, SurfaceA(), GridFormat::DSRB);
    auto v6 = V6();
    auto v8 = V8();
    struct Case {
        const char* member;
        std::function<void(const std::string& out)> call;
        int cols, rows;
        // These are the expected node counts, the first node's x, the top node's y, and the node
        // spacings.
        double xMin, yMax, dx, dy;
    } cases[] = {
        {"GridTransform",
         [&](const std::string& o) {
             v8->v8("GridTransform",
                    {{"InGrid", a}, {"Operation", 3}, {"Rotation", -90}, {"OutGrid", o}});
         },
         5, 7, 2, 2, 0.5, 0.5},
        {"GridMath",
         [&](const std::string& o) {
             v6->v6("GridMath", {a, Missing, o, Missing, "C=A*2"});
         },
         7, 5, 2, 1, 0.5, 0.5},
        {"GridCalculus",
         [&](const std::string& o) {
             v8->v8("GridCalculus", {{"InGrid", a}, {"Operation", 4}, {"OutGrid", o}});
         },
         7, 5, 2, 1, 0.5, 0.5},
        {"GridExtract",
         [&](const std::string& o) {
             v6->v6("GridExtract", {a, 2, 3, 5, 7, 2, 2, o});
         },
         3, 2, 3, 0.5, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.member);
        const std::string out = dir.file(std::string(c.member) + ".grd");
        c.call(out);
        // gdalinfo's output goes to a file so that it can be shown when the command fails.
        const std::string cmd = "gdalinfo \"" + out + "\" > \"" + out + ".txt\" 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << dir.read(std::string(c.member) + ".grd.txt");
        const std::string info = dir.read(std::string(c.member) + ".grd.txt");
        std::smatch m;
        ASSERT_TRUE(std::regex_search(info, m, std::regex(R"(Size is (\d+), (\d+))"))) << info;
        EXPECT_EQ(std::stoi(m[1]), c.cols);
        EXPECT_EQ(std::stoi(m[2]), c.rows);
        ASSERT_TRUE(
            std::regex_search(info, m, std::regex(R"(Origin = \(([-\d.e+]+),([-\d.e+]+)\))")))
            << info;
        // For A the origin is 2 - 0.25 = 1.75 in x and 1 + 0.25 = 1.25 in y.
        EXPECT_NEAR(std::stod(m[1]), c.xMin - c.dx / 2, 1e-9);
        EXPECT_NEAR(std::stod(m[2]), c.yMax + c.dy / 2, 1e-9);
        ASSERT_TRUE(
            std::regex_search(info, m, std::regex(R"(Pixel Size = \(([-\d.e+]+),([-\d.e+]+)\))")))
            << info;
        EXPECT_NEAR(std::stod(m[1]), c.dx, 1e-9);
        // GDAL's pixel height is negative because its rows run from the top down.
        EXPECT_NEAR(std::stod(m[2]), -c.dy, 1e-9);
    }
}

}  // namespace
}  // namespace orv::test
