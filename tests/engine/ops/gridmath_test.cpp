// Grid formulas: the function texts the toolkit passes, blanks in A and B, texts that do
// not parse and grids that do not match.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "engine/grid/gridfile.h"
#include "engine/ops/gridmath.h"
#include "support/tempdir.h"
#include "support/engine_error.h"

using namespace orv::engine;
using orv::test::TempDir;

namespace {

// 4 x 3 nodes; A holds 1, 2, 3, ... with a blank at node 5, B holds 0.5, -1, 0.5, -1, ...
// with a blank at node 9.
Grid GridA() {
    // No node of A is zero, so 1/A is finite wherever A is not blank.
    Grid g(4, 3, 0, 3, 0, 2, 0.0);
    for (std::size_t i = 0; i < g.z.size(); ++i)
        g.z[i] = static_cast<double>(i + 1);
    g.z[5] = kBlank;
    return g;
}
Grid GridB() {
    Grid g(4, 3, 0, 3, 0, 2, 0.0);
    for (std::size_t i = 0; i < g.z.size(); ++i)
        g.z[i] = i % 2 == 0 ? 0.5 : -1.0;
    g.z[9] = kBlank;
    return g;
}

using orv::test::ErrorOf;

}  // namespace

// Names and MAX are accepted in any case and with spaces around them. ^ raises to a power, so 2^2
// is 4. A comparison yields 1 or 0, which then scales A.
TEST(GridMath, FunctionTextsOfTheToolkitWithBlanksInAAndB) {
    const Grid a = GridA(), b = GridB();
    struct Case {
        const char* function;
        bool twoGrids;
        std::function<double(double, double)> want;
    } cases[] = {
        {"C=max(A,B)", true, [](double x, double y) { return std::max(x, y); }},
        {"C=min(A,B)", true, [](double x, double y) { return std::min(x, y); }},
        {"C=A-B", true, [](double x, double y) { return x - y; }},
        {"C=A", false, [](double x, double) { return x; }},
        {"C=A", true, [](double x, double) { return x; }},  // B named but not used
        {"C=1/A", false, [](double x, double) { return 1 / x; }},
        {"C = A - -2", false, [](double x, double) { return x + 2; }},
        {"C=3-A +-2", false, [](double x, double) { return 1 - x; }},
        {"C = A + .5", false, [](double x, double) { return x + 0.5; }},
        {"C = A +-3.25", false, [](double x, double) { return x - 3.25; }},
        {"C = A + 12.5", false, [](double x, double) { return x + 12.5; }},
        {"C = A - 1.5E-07", false, [](double x, double) { return x - 1.5e-7; }},
        {"C = A - -1.25E+02", false, [](double x, double) { return x + 125; }},
        {"C=5.25-A +1.5", false, [](double x, double) { return 5.25 - x + 1.5; }},
        {"  c =  MAX ( a , b )  ", true, [](double x, double y) { return std::max(x, y); }},
        {"C=sqrt(A)*2^2", false, [](double x, double) { return std::sqrt(x) * 4; }},
        {"C = (A >= B) * A", true, [](double x, double y) { return x >= y ? x : 0.0; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.function);
        // The geometry of the result is checked against A's, four columns by three rows over x
        // 0..3 and y 0..2.
        const Grid out = EvaluateGridFormula(c.function, a, c.twoGrids ? &b : nullptr);
        ASSERT_EQ(out.nCols, 4);
        ASSERT_EQ(out.nRows, 3);
        EXPECT_EQ(out.xMax, 3);
        EXPECT_EQ(out.yMax, 2);
        // Among the cases given a B, only "C=A" never reads it. There node 9 keeps A's value,
        // because only an input the formula reads can blank a node.
        const bool usesB = c.twoGrids && std::string(c.function) != "C=A";
        for (std::size_t i = 0; i < out.z.size(); ++i) {
            if (i == 5 || (usesB && i == 9))
                EXPECT_EQ(out.z[i], kBlank) << "node " << i << " has a blank input";
            else
                EXPECT_DOUBLE_EQ(out.z[i], c.want(a.z[i], b.z[i])) << "node " << i;
        }
    }
}

// Results that are infinite or not a number become blank. 1/0 at nodes 0 and 4, sqrt(-1) at node
// 2, and 1 * 1e300 * 1e300 at node 1 all overflow or are undefined.
TEST(GridMath, ResultsThatAreNotNumbersAreBlank) {
    Grid a(3, 2, 0, 2, 0, 1, 0.0);
    a.z = {0, 1, -1, 4, 0, 2};
    const Grid inv = EvaluateGridFormula("C=1/A", a, nullptr);
    EXPECT_EQ(inv.z[0], kBlank) << "1/0 is blank, not inf";
    EXPECT_EQ(inv.z[4], kBlank);
    EXPECT_EQ(inv.z[2], -1);
    const Grid root = EvaluateGridFormula("C=sqrt(A)", a, nullptr);
    EXPECT_EQ(root.z[2], kBlank) << "sqrt(-1)";
    EXPECT_EQ(root.z[3], 2);
    const Grid huge = EvaluateGridFormula("C=A*1e300*1e300", a, nullptr);
    EXPECT_EQ(huge.z[1], kBlank);
}

// Each message has to contain the text it refers to. An unknown name such as X is quoted in lower
// case, matching how names are read regardless of case.
TEST(GridMath, BadTextsAndMismatchedGridsAreRefusedQuotingTheText) {
    const Grid a = GridA(), b = GridB();
    struct Case {
        const char* function;
        bool twoGrids;
        const char* mention;
    } cases[] = {
        {"C = A +", false, "\"C = A +\" does not parse"},
        {"C = A + * 2", false, "\"C = A + * 2\" does not parse"},
        {"C = max(A,", true, "does not parse"},
        {"A + 2", false, "\"A + 2\" does not start with \"C =\""},
        {"D = A", false, "does not start with \"C =\""},
        {"C == A", false, "does not start with \"C =\""},
        {"C = ", false, "nothing after"},
        {"C = A + X", false, "\"x\""},
        {"C = A - B", false, "uses B but no grid B"},
        {"C = foo(A)", false, "does not parse"},
        {"C = A = 5", false, "assigns twice"},
        {"C = (B = 1) + A", true, "assigns twice"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.function);
        const std::string msg =
            ErrorOf([&] { EvaluateGridFormula(c.function, a, c.twoGrids ? &b : nullptr); });
        EXPECT_NE(msg.find(c.mention), std::string::npos) << msg;
    }
    // Each of these grids differs from A in one way only: its row count, its xMax, or its y range.
    // Each mismatch alone must be refused.
    for (Grid other : {Grid(4, 4, 0, 3, 0, 3, 1.0), Grid(4, 3, 0, 3.5, 0, 2, 1.0),
                       Grid(4, 3, 0, 3, 1, 3, 1.0)}) {
        const std::string msg = ErrorOf([&] { EvaluateGridFormula("C=A-B", a, &other); });
        EXPECT_NE(msg.find("differ in geometry"), std::string::npos) << msg;
    }
}

TEST(GridMath, FileToFileChecksTheTextFirstAndLeavesNoOutputOnFailure) {
    TempDir t;
    WriteGridFile(t.file("a.grd"), GridA(), GridFormat::DSRB);
    WriteGridFile(t.file("b.grd"), GridB(), GridFormat::DSBB);  // float32: same geometry
    // Node 0 is 1 - 0.5 = 0.5. Node 9 is blank because B is blank there.
    GridMath({"C = A - B", t.file("a.grd"), t.file("b.grd"), t.file("c.grd"), {}});
    const Grid c = ReadGridFile(t.file("c.grd"));
    EXPECT_EQ(c.z[0], 0.5);
    EXPECT_EQ(c.z[9], kBlank);
    // A bad text is reported even when the grids are missing.
    EXPECT_NE(ErrorOf([&] {
                  GridMath({"C = A +", t.file("none.grd"), "", t.file("d.grd"), {}});
              }).find("does not parse"),
              std::string::npos);
    // This grid has five columns to A's four, so the formula is refused after both files are read.
    WriteGridFile(t.file("wide.grd"), Grid(5, 3, 0, 4, 0, 2, 1.0), GridFormat::DSRB);
    EXPECT_NE(ErrorOf([&] {
                  GridMath({"C = A - B", t.file("a.grd"), t.file("wide.grd"), t.file("d.grd"), {}});
              }).find("differ in geometry"),
              std::string::npos);
    // Neither failed call left a file at the output path.
    EXPECT_FALSE(std::filesystem::exists(t.file("d.grd")));
}
