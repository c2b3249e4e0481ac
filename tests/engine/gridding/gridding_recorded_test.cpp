// Recorded nodes of kriging and triangulation on fixed scatters, so that a faster way
// of computing them is held to the nodes these methods gave before (to 1e-9, the
// rounding of another order of operations). With ORV_RECORD=1 the files are written.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/gridding/griddata.h"
#include "engine/gridding/gridding_detail.h"
#include "support/recorded.h"
#include "support/scatter.h"

using namespace orv::engine;
using orv::test::Scatter;

namespace {

double Relief(double x, double y) {
    return 3 * std::sin(x / 7) * std::cos(y / 11) + 0.05 * x - 0.02 * y;
}

// n points over the 100 x 100 square: scattered, or along 40 lines across it (16 times
// as far apart as the points along them).
std::vector<XYZ> Points(int n, bool lines, std::uint64_t seed) {
    Scatter rng{seed};
    std::vector<XYZ> pts;
    const int along = n / 40;
    for (int i = 0; i < n; ++i) {
        double x, y;
        if (lines) {
            x = (i % along + 0.5 + 0.2 * (rng.Next() - 0.5)) * (100.0 / along);
            y = (i / along + 0.5 + 0.01 * (rng.Next() - 0.5)) * (100.0 / 40);
        } else {
            x = 100 * rng.Next(), y = 100 * rng.Next();
        }
        pts.push_back({x, y, Relief(x, y)});
    }
    return pts;
}

Grid Nodes(int n) {
    return Grid(n, n, 0, 100, 0, 100);
}

// Compares the nodes with the recording tests/data/<name> (one hexadecimal double a
// line, blank nodes as the blank value) to `tolerance`.
void ExpectNodes(const Grid& g, const std::string& name, double tolerance) {
    std::string text;
    for (double z : g.z)
        text += orv::test::Hex(z) + "\n";
    const char* record = std::getenv("ORV_RECORD");
    if (record && std::string(record) == "1") {
        orv::test::ExpectRecorded(text, name);
        return;
    }
    std::ifstream in(std::string(ORV_TEST_DATA) + "/" + name);
    ASSERT_TRUE(in) << "no recording " << name;
    std::size_t k = 0, worst = 0;
    double worstDiff = 0;
    for (std::string line; std::getline(in, line); ++k) {
        ASSERT_LT(k, g.z.size()) << name;
        const double want = std::strtod(line.c_str(), nullptr);
        const double diff = std::abs(g.z[k] - want);
        if (IsBlank(want) || IsBlank(g.z[k])) {
            EXPECT_EQ(IsBlank(want), IsBlank(g.z[k])) << name << ", node " << k;
        } else if (!(diff <= worstDiff)) {
            worstDiff = diff, worst = k;
        }
    }
    EXPECT_EQ(k, g.z.size()) << name;
    EXPECT_LE(worstDiff, tolerance) << name << ", node " << worst;
}

TEST(GriddingRecorded, KrigingKeepsItsNodes) {
    // Lattices (40 x 40 points 2.5 apart) put many points at equal distances from a node:
    // which of them a neighbourhood takes must not change. Offset 1.25: the nodes sit at
    // the cells' centres; offset 0: on the points.
    // Crowded: points over the middle of the square only, most of them in one tiny
    // patch, so that nodes lie outside the points' box and near a dense heap.
    enum Spread { Scattered, ClosePair, LatticeCentres, LatticePoints, Crowded };
    struct Case {
        const char* file;
        int points, neighbours;
        double nugget;
        Spread spread;
    } cases[] = {
        {"gridding/kriging_default.txt", 3000, 64, 0, Scattered},
        {"gridding/kriging_nugget16.txt", 3000, 16, 0.3, Scattered},
        {"gridding/kriging_one_system.txt", 40, 64, 0, Scattered},
        // two points 1e-13 apart: a system that cannot be solved
        {"gridding/kriging_close_pair.txt", 300, 24, 0, ClosePair},
        {"gridding/kriging_lattice_centres.txt", 1600, 64, 0, LatticeCentres},
        {"gridding/kriging_lattice_points.txt", 1600, 24, 0, LatticePoints},
        {"gridding/kriging_crowded.txt", 3000, 32, 0.1, Crowded},
    };
    for (const Case& c : cases) {
        std::vector<XYZ> pts;
        if (c.spread == LatticeCentres || c.spread == LatticePoints) {
            const double offset = c.spread == LatticeCentres ? 1.25 : 0;
            for (int j = 0; j < 40; ++j)
                for (int i = 0; i < 40; ++i) {
                    const double x = offset + 2.5 * i, y = offset + 2.5 * j;
                    pts.push_back({x, y, Relief(x, y)});
                }
        } else {
            pts = Points(c.points, false, 11);
        }
        if (c.spread == Crowded)
            for (std::size_t i = 0; i < pts.size(); ++i) {
                const double scale = i % 3 ? 0.005 : 0.4;
                pts[i][0] = 30 + scale * pts[i][0], pts[i][1] = 30 + scale * pts[i][1];
            }
        if (c.spread == ClosePair) pts.push_back({pts[5][0] + 1e-13, pts[5][1], pts[5][2] + 0.5});
        GridDataOptions o;
        o.Algorithm = kAlgKriging;
        o.KrigNeighbors = c.neighbours;
        o.KrigNugget = c.nugget;
        Grid g = Nodes(41);
        detail::GridKriging(pts, o, g);
        ExpectNodes(g, c.file, 1e-9);
    }
}

TEST(GriddingRecorded, TriangulationKeepsItsNodes) {
    // More points than a tile holds: scattered, and along lines.
    for (const bool lines : {false, true}) {
        const std::vector<XYZ> pts = MergeDuplicates(Points(80000, lines, 5));
        Grid g = Nodes(41);
        detail::GridTriangulation(pts, g, 0);
        ExpectNodes(g, lines ? "gridding/triangulation_lines.txt"
                             : "gridding/triangulation_scatter.txt",
                    1e-9);
    }
}

}  // namespace
