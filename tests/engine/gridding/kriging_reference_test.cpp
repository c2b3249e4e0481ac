// Kriging against a plain reference: for every node, the neighbourhood chosen by
// sorting all points by distance (quadrant-balanced as documented in griddata.h) and
// the bordered ordinary-kriging system over it solved densely. The engine's way (bucket
// search, factorisations shared between nodes, Cholesky of the shifted matrix, loops
// built for two instruction sets) must give the same nodes to 1e-9.
#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/gridding/griddata.h"
#include "engine/gridding/gridding_detail.h"
#include "support/scatter.h"

using namespace orv::engine;
using orv::test::Scatter;

namespace {

double Hills(double x, double y) {
    return 3 * std::sin(x / 7) * std::cos(y / 11) + 0.05 * x - 0.02 * y;
}

struct Reference {
    bool settled = false;  // false: two candidates at the same distance decide the choice
    double z = 0;
};

// The node's estimate by the documented method, worked out from scratch.
Reference KrigedNode(const std::vector<XYZ>& pts, double x, double y, std::size_t want,
                     double nugget) {
    struct Near {
        double d2;
        std::size_t i;
    };
    std::vector<Near> all;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        const double dx = x - pts[i][0], dy = y - pts[i][1];
        all.push_back({dx * dx + dy * dy, i});
    }
    std::sort(all.begin(), all.end(), [](const Near& a, const Near& b) { return a.d2 < b.d2; });
    const std::size_t candidates = std::min(all.size(), 2 * want);
    // Which of two points at the same distance comes first is the search's choice; such
    // nodes are left out (the caller counts them).
    for (std::size_t j = 0; j + 1 < std::min(all.size(), candidates + 1); ++j)
        if (all[j].d2 == all[j + 1].d2) return {};

    std::vector<std::size_t> chosen;
    if (pts.size() <= want) {
        for (std::size_t i = 0; i < pts.size(); ++i) chosen.push_back(i);
    } else {
        const std::size_t perQuadrant = std::max<std::size_t>(1, want / 4);
        std::size_t inQuadrant[4] = {0, 0, 0, 0};
        std::vector<char> used(candidates, 0);
        for (std::size_t j = 0; j < candidates && chosen.size() < want; ++j) {
            const auto& p = pts[all[j].i];
            const int q = (p[0] >= x ? 0 : 1) + (p[1] >= y ? 0 : 2);
            if (inQuadrant[q] < perQuadrant) {
                ++inQuadrant[q];
                chosen.push_back(all[j].i);
                used[j] = 1;
            }
        }
        for (std::size_t j = 0; j < candidates && chosen.size() < want; ++j)
            if (!used[j]) chosen.push_back(all[j].i);
    }

    const auto gamma = [nugget](double h) { return h > 0 ? nugget + h : 0.0; };
    const auto n = static_cast<Eigen::Index>(chosen.size());
    Eigen::MatrixXd a(n + 1, n + 1);
    Eigen::VectorXd b(n + 1);
    for (Eigen::Index i = 0; i < n; ++i) {
        const auto& p = pts[chosen[i]];
        for (Eigen::Index j = 0; j < n; ++j) {
            const auto& q = pts[chosen[j]];
            a(i, j) = gamma(std::hypot(p[0] - q[0], p[1] - q[1]));
        }
        a(i, n) = a(n, i) = 1;
        b(i) = gamma(std::hypot(p[0] - x, p[1] - y));
    }
    a(n, n) = 0;
    b(n) = 1;
    const Eigen::VectorXd w = a.fullPivLu().solve(b);
    Reference r{true, 0};
    for (Eigen::Index i = 0; i < n; ++i) r.z += w(i) * pts[chosen[i]][2];
    return r;
}

TEST(KrigingReference, EveryNodeAsOneDenseBorderedSolve) {
    struct Case {
        const char* name;
        bool lattice;  // 30 x 30 points one apart, else scattered over 100 x 100
        int points;
        int neighbours;
        double nugget;
        Grid nodes;
    };
    // Nodes reach beyond the data (quadrants short of points at the edges); on the
    // lattice they sit at odd offsets, so that few nodes see two points at one distance.
    const Case cases[] = {
        {"scatter", false, 2000, 64, 0, Grid(20, 20, -5, 105, -5, 105)},
        {"scatter, small neighbourhood, nugget", false, 2000, 12, 0.5,
         Grid(20, 20, -5, 105, -5, 105)},
        {"fewer points than a neighbourhood", false, 40, 64, 0, Grid(20, 20, -5, 105, -5, 105)},
        {"lattice", true, 900, 64, 0, Grid(20, 20, -1.137, 30.29, -0.871, 29.63)},
        {"lattice, nugget", true, 900, 24, 0.1, Grid(20, 20, -1.137, 30.29, -0.871, 29.63)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<XYZ> pts;
        Scatter rng{41};
        for (int i = 0; i < c.points; ++i) {
            const double x = c.lattice ? i % 30 : 100 * rng.Next();
            const double y = c.lattice ? i / 30 : 100 * rng.Next();
            pts.push_back({x, y, Hills(3 * x, 3 * y)});
        }
        GridDataOptions opt;
        opt.KrigNeighbors = c.neighbours;
        opt.KrigNugget = c.nugget;
        opt.Threads = 3;
        Grid g = c.nodes;
        detail::GridKriging(pts, opt, g);
        int checked = 0;
        for (int r = 0; r < g.nRows; ++r)
            for (int col = 0; col < g.nCols; ++col) {
                const Reference ref = KrigedNode(pts, g.X(col), g.Y(r),
                                                 static_cast<std::size_t>(c.neighbours), c.nugget);
                if (!ref.settled) continue;
                ++checked;
                ASSERT_NEAR(g.at(col, r), ref.z, 1e-9) << "node " << col << "," << r;
            }
        EXPECT_GE(checked, 360) << "of 400 nodes";
    }
}

}  // namespace
