// Automatic intervals of point files: a real spacing or a refusal, and the least grid.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <string>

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
        {{0, 0.4, 0.6, 1.0}, 0.2},                       // half the lines taken
        // one unit of the last decimal with lines missing: 1/6 rounded to one decimal
        // gives the same values, so they tell no step
        {{0, 0.2, 0.3, 0.5}, 0},
        {{0, 0.1, 0.2, 0.3, 0.5}, 0},
        {{0, 0.01, 1, 2, 3}, 0},       // a stray near pair: no lattice
        {{0, 0.3, 0.5, 0.8, 1.0}, 0},  // gaps not whole multiples of 0.2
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
        EXPECT_NE(m.find("type an interval of at least the points' spacing, 0.0333, in \"X,Y\""),
                  std::string::npos)
            << m;
    }
}

// The steps of scanners' lattices in millimetres, written with 2 to 5 decimals, from
// origins on and off the steps' multiples, in every order a scanner lists them: each
// lattice is gridded at its own step with every node on a data line, or refused saying
// why. It is gridded whenever its written values can tell the step: the rounding of the
// last decimal at most a twelfth of a step, or every value exactly on its line.
TEST(AutoIntervals, EveryLatticeIsGriddedAtItsStepOrRefusedWithTheReason) {
    using Points = std::vector<XYZPoint>;
    struct Lattice {
        double h, x0, y0;
        int decimals, nx, ny;
        double X(int c) const { return WrittenWith(x0 + c * h, decimals); }
        double Y(int r) const { return WrittenWith(y0 + r * h, decimals); }
    };
    // Each order lists the rows `rows` (a lattice's rows, some perhaps left out).
    auto byRows = [](const Lattice& l, const std::vector<int>& rows, int interlace) {
        Points p;
        for (const int r : rows)
            for (int first = 0; first < interlace; ++first)
                for (int c = first; c < l.nx; c += interlace)
                    p.push_back({l.X(c), l.Y(r), 0.01 * c});
        return p;
    };
    using Order = std::function<Points(const Lattice&, const std::vector<int>&)>;
    const std::pair<const char*, Order> orders[] = {
        {"by rows",
         [&](const Lattice& l, const std::vector<int>& rows) { return byRows(l, rows, 1); }},
        {"interlaced by 2",
         [&](const Lattice& l, const std::vector<int>& rows) { return byRows(l, rows, 2); }},
        {"interlaced by 4",
         [&](const Lattice& l, const std::vector<int>& rows) { return byRows(l, rows, 4); }},
        {"by columns, rows interlaced by 2",
         [](const Lattice& l, const std::vector<int>& rows) {
             Points p;
             for (int c = 0; c < l.nx; ++c)
                 for (std::size_t first = 0; first < 2; ++first)
                     for (std::size_t k = first; k < rows.size(); k += 2)
                         p.push_back({l.X(c), l.Y(rows[k]), 0.01 * c});
             return p;
         }},
        {"serpentine",
         [](const Lattice& l, const std::vector<int>& rows) {
             Points p;
             for (std::size_t k = 0; k < rows.size(); ++k)
                 for (int i = 0; i < l.nx; ++i) {
                     const int c = k % 2 == 0 ? i : l.nx - 1 - i;
                     p.push_back({l.X(c), l.Y(rows[k]), 0.01 * c});
                 }
             return p;
         }},
        {"shuffled",
         [&](const Lattice& l, const std::vector<int>& rows) {
             Points p = byRows(l, rows, 1);
             std::shuffle(p.begin(), p.end(),
                          std::mt19937(static_cast<unsigned>(l.nx * 7 + l.decimals)));
             return p;
         }},
    };
    // Whether the written values tell the step: the rounding of their last decimal (the
    // last one any of them takes) small against it, or the lattice written exactly (a whole
    // number of units a step, every line the same number of units on from the first); a
    // step of one unit only with no line missing, or with the other axis's lines all there,
    // ten or more, at the same unit.
    struct Told {
        bool tells = true;
        bool oneUnit = false;
        int decimals = 0;
    };
    auto told = [](double h, const std::vector<double>& written, bool lineMissing) {
        Told t;
        while (std::any_of(written.begin(), written.end(), [&](double v) {
            const double units = v * std::pow(10.0, t.decimals);
            return std::fabs(units - std::round(units)) > 1e-6;
        }))
            ++t.decimals;
        const double unit = std::pow(10.0, -t.decimals), units = h / unit;
        t.oneUnit = std::fabs(units - 1) < 1e-9;
        if (t.oneUnit) {
            t.tells = !lineMissing;
        } else if (unit > h / 12) {
            t.tells = std::fabs(units - std::round(units)) <= 1e-9;
            for (std::size_t k = 0; k < written.size() && t.tells; ++k)
                t.tells = std::llround((written[k] - written[0]) / unit) ==
                          static_cast<long long>(k) * std::llround(units);
        }
        return t;
    };
    int gridded = 0, refused = 0;
    for (const double h : {1.0 / 10, 1.0 / 20, 1.0 / 30, 1.0 / 60})
        for (const int decimals : {2, 3, 4, 5})
            for (const double origin : {0.0, 7.0, -3.37, 12.8})  // in steps
                for (const auto& [nx, ny] : {std::pair{7, 2}, std::pair{13, 6}, std::pair{61, 9}})
                    for (const bool rowMissing : {false, true}) {
                        const Lattice l{h, origin * h, -origin * h * 0.5, decimals, nx, ny};
                        std::vector<int> rows;
                        for (int r = 0; r < ny; ++r)
                            if (!(rowMissing && ny > 2 && r == ny / 2)) rows.push_back(r);
                        std::vector<double> xs, ys;
                        for (int c = 0; c < nx; ++c)
                            xs.push_back(l.X(c));
                        for (int r = 0; r < ny; ++r)
                            ys.push_back(l.Y(r));
                        const Told tx = told(h, xs, false);
                        const Told ty = told(h, ys, rows.size() < static_cast<std::size_t>(ny));
                        const bool mustGrid =
                            tx.tells && (ty.tells || (ty.oneUnit && tx.oneUnit && nx >= 10 &&
                                                      tx.decimals == ty.decimals));
                        for (const auto& [orderName, order] : orders) {
                            const std::string name =
                                "step " + FormatGeneral(h) + ", " + std::to_string(decimals) +
                                " decimals, from " + FormatGeneral(origin) + " steps, " +
                                std::to_string(nx) + " x " + std::to_string(ny) + ", " + orderName +
                                (rowMissing ? ", a row missing" : "");
                            SCOPED_TRACE(name);
                            const Points p = order(l, rows);
                            AutoIntervalsFound d;
                            try {
                                d = CheckedAutoIntervals(p, "/data/lattice.txt");
                            } catch (const UserError& e) {
                                ++refused;
                                const std::string m = e.what();
                                EXPECT_FALSE(mustGrid) << m;
                                EXPECT_NE(m.find("/data/lattice.txt"), std::string::npos) << m;
                                EXPECT_NE(m.find(" decimal"), std::string::npos) << m;
                                continue;
                            }
                            ++gridded;
                            // The grid from the first scan's bounds: its nodes on the lines,
                            // within the rounding of the written values.
                            const GridGeometry g = AutoGeometry(PointBounds(p), d.x, d.y);
                            const double off = std::pow(10.0, -decimals) * (1 + 1e-9);
                            if (!(std::fabs(g.numCols - nx) < 1e-9 && g.numRows == ny)) {
                                ADD_FAILURE() << "a grid of " << g.numCols << " x " << g.numRows
                                              << " nodes at " << d.x << " x " << d.y;
                                continue;
                            }
                            for (int c = 0; c < nx; ++c)
                                EXPECT_NEAR(g.xMin + c * g.xInt, l.X(c), off) << "column " << c;
                            for (int r = 0; r < ny; ++r)
                                EXPECT_NEAR(g.yMin + r * g.yInt, l.Y(r), off) << "row " << r;
                        }
                    }
    // Both kinds occur: 1/30 and 1/60 written with two decimals are lost in the rounding.
    EXPECT_GT(gridded, 0);
    EXPECT_GT(refused, 0);
}

// The lattices of the listings that proposed 1.25 to 3 times the step.
TEST(AutoIntervals, AnInterlacedListingGivesTheStepNotTheInterlace) {
    using Points = std::vector<XYZPoint>;
    Points evenFirst;  // 0.02 apart, 7 x 2, each row listed even columns first
    for (const double y : {0.0, 0.02})
        for (const double x : {0.0, 0.04, 0.08, 0.12, 0.02, 0.06, 0.10})
            evenFirst.push_back({x, y, 0});
    Points columns;  // 0.2 apart, 3 x 6, each column listed 0, .4, .8, then .2, .6, 1.0
    for (const double x : {0.0, 0.2, 0.4})
        for (const double y : {0.0, 0.4, 0.8, 0.2, 0.6, 1.0})
            columns.push_back({x, y, 0});
    auto byFour = [](int nx, double h, int decimals) {
        Points p;
        for (int r = 0; r < 3; ++r)
            for (int first = 0; first < 4; ++first)
                for (int c = first; c < nx; c += 4)
                    p.push_back({WrittenWith(c * h, decimals), WrittenWith(r * h, decimals), 0});
        return p;
    };
    struct Case {
        const char* name;
        Points points;
        double dx, dy;
        int cols, rows;
    } cases[] = {
        {"0.02, even columns first", evenFirst, 0.02, 0.02, 7, 2},
        {"0.2, rows interlaced", columns, 0.2, 0.2, 3, 6},
        {"0.1 interlaced by four", byFour(13, 0.1, 1), 0.1, 0.1, 13, 3},
        {"0.001 interlaced by four", byFour(301, 0.001, 3), 0.001, 0.001, 301, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AutoIntervalsFound d = CheckedAutoIntervals(c.points, "a.txt");
        EXPECT_EQ(d.x, c.dx);
        EXPECT_EQ(d.y, c.dy);
        const GridGeometry g = AutoGeometry(PointBounds(c.points), d.x, d.y);
        EXPECT_EQ(std::llround(g.numCols), c.cols);
        EXPECT_EQ(g.numRows, c.rows);
    }
}

// Every count of steps a brute-force reading finds the values to fit, by the rule the
// header states, against the count taken: the search near the gaps misses none and takes
// none that does not fit, on value sets of every kind (subsets of lattices of any step,
// written with any decimals, some values jittered, some with a stray far value). The
// reading leaves out what more a step of one unit of the last decimal needs: such a step
// taken is one that fits, and a refusal leaves no other.
TEST(AutoIntervals, TheStepCountTakenIsTheOneEveryCountAgreesOn) {
    auto fits = [](const std::vector<double>& d, int decimals, long long steps) {
        const double unit = decimals >= 0 ? std::pow(10.0, -decimals) : 0;
        const double count = static_cast<double>(d.size());
        const double s = (d.back() - d.front()) / static_cast<double>(steps);
        if (static_cast<double>(steps) + 1 > 2 * count) return false;
        double tolerance = 0.02 * s;
        if (unit > 0 && unit * (1 + 1e-9) <= s / 12)
            tolerance = std::max(tolerance, unit * (1 + 1e-9));
        double last = 0;
        bool oneStep = false;
        for (std::size_t i = 1; i < d.size(); ++i) {
            const double off = d[i] - d[0], k = std::round(off / s);
            if (!(std::fabs(off - k * s) <=
                  tolerance + 1e-15 * (std::fabs(d[i]) + std::fabs(d[0]))) ||
                k <= last)
                return false;
            oneStep = oneStep || k - last == 1;
            last = k;
        }
        return oneStep;
    };
    std::mt19937 gen(777);
    std::uniform_real_distribution<double> u01(0, 1);
    int fitted = 0;
    for (int t = 0; t < 3000; ++t) {
        SCOPED_TRACE(t);
        const int decimals = static_cast<int>(gen() % 8) - 1;  // -1: as computed
        const double h = std::exp(std::log(1e-3) + u01(gen) * std::log(3e4));
        const double x0 = -5 + 10 * u01(gen), keep = 0.3 + 0.7 * u01(gen);
        const int lines = 2 + static_cast<int>(gen() % 60);
        auto written = [decimals](double v) { return decimals < 0 ? v : WrittenWith(v, decimals); };
        std::vector<double> v;
        for (int k = 0; k < lines; ++k)
            if (k == 0 || k == lines - 1 || u01(gen) < keep)
                v.push_back(
                    written(x0 + k * h + (gen() % 10 == 0 ? (u01(gen) - 0.5) * 0.1 * h : 0)));
        if (gen() % 20 == 0) v.push_back(written(1e6 * h));
        std::vector<XYZPoint> points;
        for (const double x : v)
            points.push_back({x, 0, 0});
        points.push_back({v[0], 1, 0});
        double got = 0;
        try {
            got = CheckedAutoIntervals(points, "v.txt").x;
        } catch (const UserError&) {
        }
        // The values as the fit reads them: sorted, float noise as one, and their decimals.
        std::sort(v.begin(), v.end());
        v.erase(std::unique(v.begin(), v.end()), v.end());
        int asWritten = -1;
        for (int k = 0; k <= 10 && asWritten < 0; ++k)
            if (std::all_of(v.begin(), v.end(), [k](double x) {
                    const double units = x * std::pow(10.0, k);
                    return std::fabs(units - std::round(units)) <= 1e-6 + 1e-15 * std::fabs(units);
                }))
                asWritten = k;
        double same = 0;
        if (asWritten >= 0) {
            same = 0.5 * std::pow(10.0, -asWritten);
        } else {
            std::vector<double> size;
            for (const double x : v)
                size.push_back(std::fabs(x));
            std::nth_element(size.begin(),
                             size.begin() + static_cast<std::ptrdiff_t>(size.size() / 2),
                             size.end());
            same = 1e-9 * size[size.size() / 2];
        }
        std::vector<double> d;
        for (const double x : v)
            if (d.empty() || x - d.back() > same) d.push_back(x);
        if (d.size() < 2) continue;
        const double unit = asWritten >= 0 ? std::pow(10.0, -asWritten) : 0;
        std::vector<long long> fitting, unitSteps;
        for (long long steps = 1; steps < 2 * static_cast<long long>(d.size()); ++steps)
            if (fits(d, asWritten, steps))
                ((d.back() - d.front()) / static_cast<double>(steps) < 1.5 * unit ? unitSteps
                                                                                  : fitting)
                    .push_back(steps);
        EXPECT_LE(fitting.size() + unitSteps.size(), 1u);
        if (got > 0) {
            ++fitted;
            const long long steps = std::llround((d.back() - d.front()) / got);
            EXPECT_TRUE(steps == (fitting.empty() ? unitSteps : fitting).front()) << steps;
        } else {
            EXPECT_TRUE(fitting.empty()) << "steps " << fitting.front();
        }
    }
    EXPECT_GT(fitted, 500);
}

// Values no grid can hold are refused at once, naming the file and the figures: the work
// is bounded by the values, not by how far apart they lie.
TEST(AutoIntervals, ValuesNoGridCanHoldAreRefusedAtOnceWithTheFigures) {
    std::vector<XYZPoint> far;  // two rows, each 0, 4 and 4e16
    for (const double y : {0.0, 1.0})
        for (const double x : {0.0, 4.0, 4e16})
            far.push_back({x, y, 0});
    std::vector<XYZPoint> blank;  // a micrometre lattice and one record at the blank value
    for (int r = 0; r < 200; ++r)
        for (int c = 0; c < 200; ++c)
            blank.push_back({1000.0 + c, 2000.0 + r, 0.5 * c});
    blank.push_back({1.70141e38, 1.70141e38, 1.70141e38});
    std::vector<XYZPoint> near;  // 0.1 and 0.100001 (a difference with float noise) beside 50
    for (const double y : {0.0, 1.0})
        for (const double x : {0.1, 0.100001, 50.0})
            near.push_back({x, y, 0});
    struct Case {
        const char* name;
        std::vector<XYZPoint> points;
        std::vector<std::string> said;
    } cases[] = {
        {"a value 4E+16 beside 0 and 4",
         far,
         {"/data/far.txt", "no regular x spacing",
          "x values run from 0 to 4E+16 yet lie as close as 4 apart",
          "would need 1E+16 columns for 3 distinct x values"}},
        {"a record at the blank value",
         blank,
         {"/data/far.txt", "no regular x or y spacing",
          "x values run from 1000 to 1.70141E+38 yet lie as close as 1 apart",
          "for 201 distinct x values", "1.70141E+38 is the blank value of a height",
          "y values run from 2000 to 1.70141E+38"}},
        {"two values a rounded micrometre apart", near, {"lie as close as 1E-06 apart"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            CheckedAutoIntervals(c.points, "/data/far.txt");
            ADD_FAILURE() << "no refusal";
        } catch (const UserError& e) {
            for (const std::string& part : c.said)
                EXPECT_NE(std::string(e.what()).find(part), std::string::npos) << e.what();
        }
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
