// Automatic intervals of point files: a real spacing or a refusal, and the least grid.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>

#include "convert/core/autointervals.h"
#include "platform/core/errors.h"
#include "shared/numtext.h"

namespace orv {
namespace {

TEST(AutoIntervals, LatticeSpacingOfRegularAndScatteredValues) {
    // Points at (v, v) in the order given: no two in a row share just one coordinate, so
    // the listing order proposes nothing and both axes take the values' lattice.
    struct Case {
        std::vector<double> v;
        double spacing;  // 0: none
    } cases[] = {
        {{0, 0.1, 0.2, 0.30000000000000004, 0.4}, 0.1},  // float noise is one value
        {{2, 0, 1, 1, 2, 0}, 1},                         // repeats and any order
        {{0, 0.2, 0.3, 0.5}, 0.1},                       // half the positions taken
        {{0, 0.01, 1, 2, 3}, 0},                         // a stray near pair: no lattice
        {{0, 0.3, 0.5, 0.8, 1.0}, 0},                    // gaps not whole multiples of 0.2
        // sixths written with six decimals: the exact spacing, not 0.166666 or 0.166667
        {{0, 0.166667, 0.333333, 0.5, 0.666667, 1}, 1.0 / 6},

        {{0.5, 0.5}, 0},  // one value
        {{}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.v));
        std::vector<XYZPoint> points;
        for (double v : c.v)
            points.push_back({v, v, 1});
        if (c.spacing == 0) {
            EXPECT_THROW(CheckedAutoIntervals(points, "v.txt"), UserError);
            continue;
        }
        const Intervals d = CheckedAutoIntervals(points, "v.txt");
        EXPECT_DOUBLE_EQ(d.x, c.spacing);
        EXPECT_DOUBLE_EQ(d.y, c.spacing);
    }
}

TEST(AutoIntervals, ScatteredPointsAreRefusedNamingTheFile) {
    std::mt19937 gen(5);
    std::uniform_real_distribution<double> u(0, 1);
    std::vector<XYZPoint> p;
    for (int k = 0; k < 200; ++k)
        p.push_back({u(gen), u(gen), 1});
    try {
        CheckedAutoIntervals(p, "/data/hawk.txt");
        ADD_FAILURE() << "no refusal";
    } catch (const UserError& e) {
        EXPECT_NE(std::string(e.what()).find("/data/hawk.txt"), std::string::npos) << e.what();
    }
    // Rows of 1500 points: the order gives x, the lattice of the y values gives y.
    std::vector<XYZPoint> rows;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 1500; ++c)
            rows.push_back({c * 0.5, r * 0.25, 0});
    const Intervals d = CheckedAutoIntervals(rows, "rows.txt");
    EXPECT_DOUBLE_EQ(d.x, 0.5);
    EXPECT_DOUBLE_EQ(d.y, 0.25);
}

// A coordinate as a point file holds it: written with six decimals and read back.
double Written(double v) {
    char t[40];
    std::snprintf(t, sizeof t, "%.6f", v);
    return std::stod(t);
}

// nx x ny nodes from (0, 0), listed row by row.
std::vector<XYZPoint> Rows(int nx, int ny, double dx, double dy) {
    std::vector<XYZPoint> p;
    for (int r = 0; r < ny; ++r)
        for (int c = 0; c < nx; ++c)
            p.push_back({Written(c * dx), Written(r * dy), Written(0.01 * c + 0.02 * r)});
    return p;
}

TEST(AutoIntervals, TheProposedSpacingIsCheckedAgainstThePoints) {
    using Points = std::vector<XYZPoint>;
    // A 0.1 lattice of 101 x 81 nodes, x and y from 0 to 10 and 8.
    auto rowsShuffled = [](Points p) {
        std::vector<int> order(81);
        for (int r = 0; r < 81; ++r)
            order[static_cast<std::size_t>(r)] = r;
        std::shuffle(order.begin(), order.end(), std::mt19937(11));
        Points out;
        for (const int r : order)
            out.insert(out.end(), p.begin() + r * 101, p.begin() + (r + 1) * 101);
        return out;
    };
    auto evenColumnsFirst = [](Points p) {  // each row scanned at every other node, twice
        std::stable_partition(p.begin(), p.end(), [](const XYZPoint& q) {
            return static_cast<long long>(std::llround(q.x * 10)) % 2 == 0;
        });
        std::stable_sort(p.begin(), p.end(),
                         [](const XYZPoint& a, const XYZPoint& b) { return a.y < b.y; });
        return p;
    };
    auto shuffled = [](Points p) {
        std::shuffle(p.begin(), p.end(), std::mt19937(7));
        return p;
    };
    auto onePercentMissing = [](Points p) {
        Points out;
        std::mt19937 gen(3);
        for (const XYZPoint& q : p)
            if (gen() % 100 != 0) out.push_back(q);
        return out;
    };
    auto scanLines = [] {  // lines 0.05 apart, points along them wherever the scanner took them
        Points p;
        std::mt19937 gen(9);
        std::uniform_real_distribution<double> u(0, 10);
        for (int r = 0; r < 40; ++r)
            for (int k = 0; k < 200; ++k)
                p.push_back({Written(u(gen)), Written(r * 0.05), 1});
        std::sort(p.begin(), p.end(), [](const XYZPoint& a, const XYZPoint& b) {
            return a.y != b.y ? a.y < b.y : a.x < b.x;
        });
        return p;
    };
    auto stlVertices = [] {  // a height field over 61 x 21 nodes 1/6 by 0.25 apart,
        Points v;            // every node a vertex of several faces, in the bins' order
        auto node = [&](int c, int r) {
            v.push_back({Written(c * 10.0 / 60), Written(r * 0.25), Written(0.1 * c)});
        };
        for (int r = 0; r < 20; ++r)
            for (int c = 0; c < 60; ++c) {
                node(c, r), node(c + 1, r), node(c, r + 1);
                node(c + 1, r), node(c + 1, r + 1), node(c, r + 1);
            }
        Progress quiet;
        return DistinctVertices(v, "s.stl", quiet);
    };
    const Points lattice = Rows(101, 81, 0.1, 0.1);
    struct Case {
        const char* name;
        Points points;
        double dx, dy;      // 0: refused
        double xMax, yMax;  // the grid's last column and row
        int cols, rows;
    } cases[] = {
        {"in order", lattice, 0.1, 0.1, 10, 8, 101, 81},
        {"lines shuffled", rowsShuffled(lattice), 0.1, 0.1, 10, 8, 101, 81},
        {"even columns first", evenColumnsFirst(lattice), 0.1, 0.1, 10, 8, 101, 81},
        {"points shuffled", shuffled(lattice), 0.1, 0.1, 10, 8, 101, 81},
        {"1% missing", onePercentMissing(lattice), 0.1, 0.1, 10, 8, 101, 81},
        {"shuffled, 1% missing", onePercentMissing(shuffled(lattice)), 0.1, 0.1, 10, 8, 101, 81},
        {"columns of 0.03 by 0.05", Rows(30, 40, 0.03, 0.05), 0.03, 0.05, 0.87, 1.95, 30, 40},
        {"scan lines", scanLines(), 0, 0, 0, 0, 0, 0},
        {"STL vertices", stlVertices(), 10.0 / 60, 0.25, 10, 5, 61, 21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.dx == 0) {
            try {
                CheckedAutoIntervals(c.points, "/data/scan.txt");
                ADD_FAILURE() << "no refusal";
            } catch (const UserError& e) {
                EXPECT_NE(std::string(e.what()).find("/data/scan.txt"), std::string::npos);
            }
            continue;
        }
        const Intervals d = CheckedAutoIntervals(c.points, "a.txt");
        EXPECT_EQ(d.x, c.dx);
        EXPECT_EQ(d.y, c.dy);
        // The box shows the very spacing the grid uses, and the grid ends on the data.
        EXPECT_EQ(Val(SpacingText(d.x)), d.x) << SpacingText(d.x);
        const GridGeometry g =
            AutoGeometry(PointBounds(c.points), Val(SpacingText(d.x)), Val(SpacingText(d.y)));
        EXPECT_EQ(g.xMin, 0);
        EXPECT_EQ(g.xMax, c.xMax);
        EXPECT_EQ(g.yMax, c.yMax);
        EXPECT_EQ(std::llround(g.numCols), c.cols);
        EXPECT_NEAR(g.numCols, c.cols, 1e-9);
        EXPECT_EQ(g.numRows, c.rows);
    }
}

// A coordinate written with `decimals` decimals and read back.
double WrittenWith(double v, int decimals) {
    char t[40];
    std::snprintf(t, sizeof t, "%.*f", decimals, v);
    return std::stod(t);
}

// Lattices written with few decimals: the step fits what the decimals can say, and the
// grid's first and last nodes lie on the data's first and last lines, however far those
// lie from a whole number of steps from 0.
TEST(AutoIntervals, TheStepFitsTheWrittenPrecisionAndTheGridEndsOnTheData) {
    // nx x ny points from (x0, y0), `h` apart, written with `decimals` decimals.
    auto lattice = [](int nx, int ny, double x0, double y0, double h, int decimals) {
        std::vector<XYZPoint> p;
        for (int r = 0; r < ny; ++r)
            for (int c = 0; c < nx; ++c)
                p.push_back(
                    {WrittenWith(x0 + c * h, decimals), WrittenWith(y0 + r * h, decimals), 1});
        return p;
    };
    struct Case {
        const char* name;
        std::vector<XYZPoint> points;
        double spacing;  // of x (y spans too few lines to say more than its ends)
        const char* text;
        double x0, x1, y0, y1;  // the grid's first and last nodes
        int cols, rows;
    } cases[] = {
        // the least gap 0.033 gives 61 steps where the line holds 60
        {"1/30 with three decimals, lines of 61", lattice(61, 3, 0, 0, 1.0 / 30, 3), 1.0 / 30,
         ".0333", 0, 2, 0, 0.067, 61, 3},
        {"1/30 with three decimals, lines of 31", lattice(31, 3, 0, 0, 1.0 / 30, 3), 1.0 / 30,
         ".0333", 0, 1, 0, 0.067, 31, 3},
        {"1/30 with three decimals, lines of 301", lattice(301, 2, 0, 0, 1.0 / 30, 3), 1.0 / 30,
         ".0333", 0, 10, 0, 0.033, 301, 2},
        // twelve points from 0.2 and 0.8 of a step off whole steps from 0
        {"1/60 with four decimals, off the steps from 0",
         lattice(4, 3, 0.2 / 60, 0.8 / 60, 1.0 / 60, 4), 1.0 / 60, ".01667", 0.0033, 0.0533, 0.0133,
         0.0467, 4, 3},
        {"0.03 with six decimals", lattice(30, 20, 1, 2, 0.03, 6), 0.03, ".03", 1, 1.87, 2, 2.57,
         30, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AutoIntervalsFound d = CheckedAutoIntervals(c.points, "a.txt");
        EXPECT_NEAR(d.x, c.spacing, 1e-12);
        EXPECT_NEAR(d.y, (c.y1 - c.y0) / (c.rows - 1), 1e-12);
        EXPECT_EQ(IntervalText(d.x, d.xDecimals), c.text);
        const GridGeometry g = AutoGeometry(PointBounds(c.points), d.x, d.y);
        EXPECT_NEAR(g.xMin, c.x0, 1e-12);
        EXPECT_NEAR(g.xMax, c.x1, 1e-12);
        EXPECT_NEAR(g.yMin, c.y0, 1e-12);
        EXPECT_NEAR(g.yMax, c.y1, 1e-12);
        EXPECT_EQ(g.numCols, c.cols);
        EXPECT_EQ(g.numRows, c.rows);
    }
    // Two decimals cannot tell a step of 1/30: refused, with the interval to type.
    try {
        CheckedAutoIntervals(lattice(61, 3, 0, 0, 1.0 / 30, 2), "/data/coarse.txt", 0.0333);
        ADD_FAILURE() << "no refusal";
    } catch (const UserError& e) {
        const std::string m = e.what();
        EXPECT_NE(m.find("/data/coarse.txt"), std::string::npos) << m;
        EXPECT_NE(m.find("type an interval of about the points' spacing, 0.0333, in \"X,Y\""),
                  std::string::npos)
            << m;
    }
}

TEST(AutoIntervals, IntervalTextShowsOneDecimalMoreThanThePoints) {
    struct Case {
        double spacing;
        int decimals;
        const char* text;
    } cases[] = {{1.0 / 30, 3, ".0333"},
                 {1.0 / 60, 4, ".01667"},
                 {10.0 / 60, 6, ".1666667"},
                 {0.03, 2, ".03"},
                 {0.03, 6, ".03"},
                 {2, 0, "2"},
                 {10.0 / 60, -1, ".16666666666666666"}};
    for (const Case& c : cases)
        EXPECT_EQ(IntervalText(c.spacing, c.decimals), c.text) << c.spacing << " " << c.decimals;
}

TEST(AutoIntervals, SpacingTextIsShortWhenItCanBeAndExactAlways) {
    struct Case {
        double v;
        const char* text;
    } cases[] = {{0.03, ".03"},
                 {0.5, ".5"},
                 {2, "2"},
                 {10.0 / 60, ".16666666666666666"},
                 {1.0 / 3e6, "3.3333333333333335E-07"}};
    for (const Case& c : cases) {
        EXPECT_EQ(SpacingText(c.v), c.text);
        EXPECT_EQ(Val(SpacingText(c.v)), c.v) << c.text;
    }
}

TEST(AutoIntervals, AGridNeedsTwoByTwoNodes) {
    PlaneBounds b{0, 1, 0, 1};
    EXPECT_NO_THROW(RequireTwoByTwo(GeometryFromIntervals(b, 0.5, 0.5), "a.txt"));
    EXPECT_THROW(RequireTwoByTwo(GeometryFromIntervals(b, 1000000, 1000000), "a.txt"), UserError);
    EXPECT_THROW(RequireTwoByTwo(GeometryFromIntervals(b, 0.5, 5), "a.txt"), UserError);
}

}  // namespace
}  // namespace orv
